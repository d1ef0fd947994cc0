#pragma once

#include <windows.h>

#include <string>

// A plain top-level window: registers its class, scales to the monitor's DPI, follows the system's light or
// dark title bar and hosts one child content window that fills its client area.
class Win32Window
{
public:
    struct Point
    {
        int x;
        int y;
    };
    struct Size
    {
        unsigned width;
        unsigned height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Origin and size in logical pixels; the window stays hidden. False when the window or its creation step
    // failed.
    bool create(const std::wstring &title, Point origin, Size size);
    bool show();
    void destroy();

    void setChildContent(HWND content);
    [[nodiscard]] HWND handle() const { return m_window; }
    [[nodiscard]] RECT clientArea() const;
    void setQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }

protected:
    // Slot order matters to subclasses: message handler, creation step, destruction step.
    virtual LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool onCreate();
    virtual void onDestroy();

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static Win32Window *fromHandle(HWND window) noexcept;

    HWND m_window = nullptr;
    HWND m_childContent = nullptr;
    bool m_quitOnClose = false;
};

// Reads the user's app mode from the registry and sets the dark or light title bar; leaves the window alone
// when the value cannot be read.
void applyTitleBarTheme(HWND window);

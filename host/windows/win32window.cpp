/*
 * Creates one top-level host window per object and routes its messages to virtual methods. The
 * window class is registered on the first create and unregistered when a destroy runs with no
 * objects left. The object pointer travels as the creation parameter into the window's user data,
 * and the static procedure forwards each later message to the virtual handler. create scales the
 * logical origin and size by the DPI of the nearest monitor, applies the user's light or dark
 * title bar, then runs the subclass creation step. The handler keeps the single child content
 * filling the client area, moves the window to the rectangle suggested on a DPI change, and
 * reapplies the title-bar theme when the colorization changes.
 */
#include "win32window.h"

#include <dwmapi.h>

#include <cmath>

namespace {

constexpr const wchar_t kWindowClassName[] = L"MARQEN_HOST_WINDOW";
constexpr int kAppIconResource = 101;
// Older SDK headers lack the name; the value is the documented attribute.
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr const wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Counts live objects, not windows: the constructor raises it and the destructor lowers it before
// calling destroy, so only the teardown of the last object unregisters the class.
int g_liveWindows = 0;
bool g_classRegistered = false;

template <typename Function>
Function lookUp(HMODULE module, const char *name)
{
    return module ? reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name))) : nullptr;
}

bool registerWindowClass(WNDPROC procedure)
{
    // Once the class is registered, the procedure passed in later calls is ignored.
    if (g_classRegistered)
        return true;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconResource));
    windowClass.lpszClassName = kWindowClassName;
    g_classRegistered = RegisterClassW(&windowClass) != 0;
    return g_classRegistered;
}

void unregisterWindowClass()
{
    if (!g_classRegistered)
        return;
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    g_classRegistered = false;
}

// Loaded by name because shcore.dll is missing before Windows 8.1.
UINT monitorDpi(HMONITOR monitor)
{
    using GetDpiForMonitorFn = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    // The module is loaded once and never freed, so the function pointer kept in this static stays
    // callable.
    static const auto getDpiForMonitor = lookUp<GetDpiForMonitorFn>(
        LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), "GetDpiForMonitor");
    UINT dpiX = 0;
    UINT dpiY = 0;
    constexpr int kEffectiveDpi = 0;
    // Uses the monitor's effective DPI when it is available; otherwise the screen's horizontal
    // DPI, or the default DPI if that reads as zero.
    if (getDpiForMonitor && SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &dpiX, &dpiY)) && dpiX > 0)
        return dpiX;
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

int scaled(int logical, double scale)
{
    // Rounds half away from zero: at 144 DPI the scale is 1.5, so a logical width of 801 becomes
    // 1201.5 and then 1202.
    return static_cast<int>(std::lround(logical * scale));
}

// Only Windows 10 before the Creators Update needs it; later ones do it for per-monitor aware windows.
void enableNonClientDpiScaling(HWND window)
{
    using EnableFn = BOOL(WINAPI *)(HWND);
    if (auto enable = lookUp<EnableFn>(GetModuleHandleW(L"user32.dll"), "EnableNonClientDpiScaling"))
        enable(window);
}

} // namespace

void applyTitleBarTheme(HWND window)
{
    DWORD lightMode = 0;
    DWORD size = sizeof lightMode;
    // A missing or unreadable value leaves the title bar as the system draws it; a stored 0 means
    // apps use the dark mode.
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr,
                     &lightMode, &size)
        != ERROR_SUCCESS)
        return;
    BOOL dark = lightMode == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof dark);
}

Win32Window::Win32Window()
{
    ++g_liveWindows;
}

Win32Window::~Win32Window()
{
    --g_liveWindows;
    destroy();
}

bool Win32Window::create(const std::wstring &title, Point origin, Size size)
{
    // Any earlier window is torn down first, so a repeated create replaces the window instead of
    // leaking it.
    destroy();
    if (!registerWindowClass(&Win32Window::windowProc))
        return false;

    const POINT target{origin.x, origin.y};
    const HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const double scale = monitorDpi(monitor) / 96.0;
    // The object goes in as the creation parameter; the static procedure stores it on WM_NCCREATE,
    // which arrives inside this call, so m_window is already set when the call returns.
    HWND window = CreateWindowW(kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, scaled(origin.x, scale),
                                scaled(origin.y, scale), scaled(static_cast<int>(size.width), scale),
                                scaled(static_cast<int>(size.height), scale), nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    applyTitleBarTheme(window);
    // The subclass step runs only after the window exists and is themed, and its result becomes
    // create's result.
    return onCreate();
}

bool Win32Window::show()
{
    return ShowWindow(m_window, SW_SHOWNORMAL);
}

void Win32Window::destroy()
{
    // Called from the base destructor, this virtual call reaches the base onDestroy, because the
    // subclass part is already gone at that point.
    onDestroy();
    if (m_window) {
        HWND window = m_window;
        // Cleared before the handle is destroyed, so the object reports no window from here on.
        m_window = nullptr;
        // Detached first so that its destroy message cannot reach an object that is being torn down.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    // Unregisters only when no object is alive; a live object without a window keeps the class
    // registered.
    if (g_liveWindows == 0)
        unregisterWindowClass();
}

void Win32Window::setChildContent(HWND content)
{
    m_childContent = content;
    // A toolkit creates its window as a top-level one; as a child it must carry the child style.
    const LONG_PTR style = GetWindowLongPtrW(content, GWL_STYLE);
    SetWindowLongPtrW(content, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP | WS_OVERLAPPEDWINDOW)) | WS_CHILD);
    // Reparented after the style change; the content is then sized to the whole client area, shown
    // and focused.
    SetParent(content, m_window);
    const RECT frame = clientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    ShowWindow(content, SW_SHOW);
    SetFocus(m_childContent);
}

RECT Win32Window::clientArea() const
{
    RECT frame{};
    // Client coordinates, so left and top are 0 and the result can go straight to MoveWindow; with
    // no window the call fails and the zeroed rectangle is returned.
    GetClientRect(m_window, &frame);
    return frame;
}

LRESULT Win32Window::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // The handle is already going away, so it is cleared first; destroy then skips
        // DestroyWindow and only runs the teardown step and the class bookkeeping.
        m_window = nullptr;
        destroy();
        if (m_quitOnClose)
            PostQuitMessage(0);
        return 0;
    case WM_SIZE: {
        // Keeps the content filling the client area after every resize.
        if (m_childContent) {
            const RECT frame = clientArea();
            MoveWindow(m_childContent, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                       TRUE);
        }
        return 0;
    }
    case WM_ACTIVATE:
        // Hands keyboard focus to the content whenever the window is activated.
        if (m_childContent)
            SetFocus(m_childContent);
        return 0;
    case WM_DPICHANGED: {
        // lparam points at the suggested rectangle in screen coordinates, and that rectangle is
        // valid only during the message.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTitleBarTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::onCreate()
{
    return true;
}

void Win32Window::onDestroy() {}

LRESULT CALLBACK Win32Window::windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // Messages before WM_NCCREATE, and those after destroy has zeroed the user data, find no
    // object and get default handling.
    if (message == WM_NCCREATE) {
        const auto *creation = reinterpret_cast<const CREATESTRUCTW *>(lparam);
        auto *self = static_cast<Win32Window *>(creation->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_window = window;
        // Called during creation so that the non-client area follows the monitor's DPI.
        enableNonClientDpiScaling(window);
    } else if (Win32Window *self = fromHandle(window)) {
        return self->messageHandler(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

Win32Window *Win32Window::fromHandle(HWND window) noexcept
{
    return reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

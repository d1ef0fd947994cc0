#pragma once

#include "embedderlibrary.h"
#include "project.h"
#include "win32window.h"

// The main window: the application's view fills it, and it is shown once the first frame is drawn.
class HostWindow : public Win32Window
{
public:
    HostWindow(EmbedderLibrary &embedder, const Project &project);
    ~HostWindow() override;

protected:
    LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool onCreate() override;
    void onDestroy() override;

private:
    static void showAfterFrame(void *self);

    EmbedderLibrary &m_embedder;
    const Project &m_project;
    MarqenViewController *m_controller = nullptr;
};

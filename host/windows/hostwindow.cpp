/*
 * Hosts the engine's view inside a Win32 window. onCreate builds the engine and its view
 * controller at the client area's size and embeds the controller's child window. The host window
 * is shown only from the first-frame callback. Each message goes first to the controller and then
 * to the base window.
 */
#include "hostwindow.h"

#include <cstdio>

HostWindow::HostWindow(EmbedderLibrary &embedder, const Project &project) : m_embedder(embedder), m_project(project)
{
}

HostWindow::~HostWindow()
{
    // The base destructor can no longer reach this class's destruction step.
    onDestroy();
}

bool HostWindow::onCreate()
{
    const RECT frame = clientArea();
    const MarqenProject project = m_project.view();
    MarqenEngine *engine = m_embedder.engineCreate(&project);
    // When the engine cannot be made, the controller is never created, and both failures take the
    // same exit.
    if (engine)
        m_controller = m_embedder.viewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, engine);
    if (!m_controller) {
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
        return false;
    }
    MarqenEngine *running = m_embedder.viewControllerGetEngine(m_controller);
    auto *view = static_cast<HWND>(m_embedder.viewControllerGetViewWindow(m_controller));
    if (!running || !view)
        return false;

    setChildContent(view);
    // The window stays hidden until the engine reports a frame, so it never appears blank; `this`
    // comes back as the callback's argument.
    m_embedder.engineSetNextFrameCallback(running, &HostWindow::showAfterFrame, this);
    // A frame may already have been drawn before the callback was set; this one makes sure another follows.
    m_embedder.viewControllerForceRedraw(m_controller);
    return true;
}

void HostWindow::showAfterFrame(void *self)
{
    static_cast<HostWindow *>(self)->show();
}

void HostWindow::onDestroy()
{
    if (m_controller) {
        MarqenViewController *controller = m_controller;
        // The member is cleared before the controller is destroyed, so messages arriving during
        // the teardown skip it. The second call, from this class's destructor, then does nothing.
        m_controller = nullptr;
        m_embedder.viewControllerDestroy(controller);
    }
}

LRESULT HostWindow::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // The controller decides first; when it handles the message, its result is returned and the
    // base handler never sees it.
    if (m_controller) {
        intptr_t result = 0;
        if (m_embedder.viewControllerHandleTopLevelMessage(m_controller, window, message, wparam, lparam, &result))
            return result;
    }
    // On a system font change the engine reloads its fonts, but the message still continues to the
    // base handler.
    if (message == WM_FONTCHANGE && m_controller) {
        if (MarqenEngine *engine = m_embedder.viewControllerGetEngine(m_controller))
            m_embedder.engineReloadSystemFonts(engine);
    }
    return Win32Window::messageHandler(window, message, wparam, lparam);
}

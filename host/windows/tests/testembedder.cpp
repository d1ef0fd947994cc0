// Stands in for the application library in the host's tests: implements the same C interface without Qt,
// records every call the host makes into the file named by MARQEN_TEST_RECORD, and draws a "frame" only when
// the test asks for one (message kDrawFrame sent to its view window), so the test decides when frames happen.
// MARQEN_TEST_EMBEDDER holds flags: fail-engine, fail-view, no-view-window, handle-font-change.

#include "app/embedder/marqenembedder.h"
#include "testprotocol.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

// Holds at most one pending next-frame callback with its user data; a draw request consumes it, so
// each registration yields at most one call.
struct MarqenEngine
{
    MarqenFrameCallback frameCallback = nullptr;
    void *frameUserData = nullptr;
};

// Owns its engine, since destroy frees both; view stays null when the no-view-window flag is set.
struct MarqenViewController
{
    MarqenEngine *engine = nullptr;
    HWND view = nullptr;
};

namespace {

// The engine the view window procedure serves, set by each controller creation and cleared on
// destroy; while it is null a draw request falls through to the default procedure and records
// nothing.
MarqenEngine *g_viewEngine = nullptr;

bool hasFlag(const char *flag)
{
    const char *flags = std::getenv("MARQEN_TEST_EMBEDDER");
    if (!flags)
        return false;
    // Commas around both the list and the flag make the match whole-word: with flags "fail-view",
    // the search for ",fail-view," succeeds while ",view," does not.
    const std::string all = std::string(",") + flags + ",";
    return all.find(std::string(",") + flag + ",") != std::string::npos;
}

void record(const char *format, ...)
{
    const char *path = std::getenv("MARQEN_TEST_RECORD");
    if (!path)
        return;
    // The file is opened, appended to and closed for every line, so each line is on disk before
    // the test reads it; with no variable or no openable file, nothing is recorded.
    FILE *file = std::fopen(path, "ab");
    if (!file)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    std::fclose(file);
}

std::string hex(const char *text)
{
    std::string out;
    char digits[3];
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c) {
        std::snprintf(digits, sizeof digits, "%02x", *c);
        out += digits;
    }
    // Two lowercase hex digits per byte keep spaces and non-ASCII text inside one line token, so
    // "ab" gives "6162"; an empty argument becomes "-" so the line still has a token.
    return out.empty() ? "-" : out;
}

int topVisible(HWND view)
{
    HWND root = GetAncestor(view, GA_ROOT);
    // Yields 1 only once the view has a root other than itself and that root is visible, that is,
    // after the host has reparented the popup and shown its window.
    return root && root != view && IsWindowVisible(root) ? 1 : 0;
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == marqen::test::kDrawFrame && g_viewEngine) {
        // Recorded before and after the callback, so the test can see whether the window became
        // visible inside the frame callback.
        record("frame top-visible=%d", topVisible(window));
        MarqenEngine *engine = g_viewEngine;
        // Cleared before the call, so a callback that registers the next one keeps that new
        // registration, and a second draw request without one runs nothing.
        if (MarqenFrameCallback callback = engine->frameCallback) {
            engine->frameCallback = nullptr;
            callback(engine->frameUserData);
        }
        record("after-frame top-visible=%d", topVisible(window));
        return 1;
    }
    if (message == marqen::test::kSuggestDpiChange) {
        RECT suggested{};
        // Unpacks two 16-bit halves from each parameter: wparam 0x00C80064 gives left 100 and top
        // 200, and lparam 0x01E00320 gives width 800 and height 480, hence right 900 and bottom
        // 680.
        suggested.left = LOWORD(wparam);
        suggested.top = HIWORD(wparam);
        suggested.right = suggested.left + LOWORD(lparam);
        suggested.bottom = suggested.top + HIWORD(lparam);
        // Sent from inside the process, as the system does, so that the rectangle's address is valid there.
        SendMessageW(GetAncestor(window, GA_ROOT), WM_DPICHANGED, MAKEWPARAM(144, 144),
                     reinterpret_cast<LPARAM>(&suggested));
        return 1;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND createView(int width, int height)
{
    // Registers the class once per process; a failed registration leaves the flag false, so the
    // next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = viewProc;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.lpszClassName = marqen::test::kViewClassName;
        registered = RegisterClassW(&viewClass) != 0;
    }
    // A top-level popup, as a toolkit makes its windows: the host has to turn it into its child.
    return CreateWindowExW(0, marqen::test::kViewClassName, L"view", WS_POPUP, 0, 0, width, height, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

} // namespace

extern "C" {

MarqenEngine *marqen_engine_create(const MarqenProject *project)
{
    // Recorded before any failure, so the test sees what the host passed even on the fail-engine
    // path.
    record("engine assets=%s icu=%s app=%s count=%d", project->assets_path, project->icu_data_path,
           project->app_library_path, project->argument_count);
    for (int i = 0; i < project->argument_count; ++i)
        record("argument %s", hex(project->arguments[i]).c_str());
    if (hasFlag("fail-engine"))
        return nullptr;
    return new MarqenEngine;
}

MarqenViewController *marqen_view_controller_create(int width, int height, MarqenEngine *engine)
{
    record("view-controller %d %d", width, height);
    if (hasFlag("fail-view")) {
        // On this path the engine passed in is freed here, so the caller must not use or free it
        // afterwards.
        delete engine;
        return nullptr;
    }
    auto *controller = new MarqenViewController;
    controller->engine = engine;
    if (!hasFlag("no-view-window"))
        controller->view = createView(width, height);
    g_viewEngine = engine;
    return controller;
}

MarqenEngine *marqen_view_controller_get_engine(MarqenViewController *controller)
{
    return controller->engine;
}

void *marqen_view_controller_get_view_window(MarqenViewController *controller)
{
    record("view-window %p", static_cast<void *>(controller->view));
    return controller->view;
}

void marqen_engine_set_next_frame_callback(MarqenEngine *engine, MarqenFrameCallback callback, void *userData)
{
    record("next-frame-callback");
    engine->frameCallback = callback;
    engine->frameUserData = userData;
}

void marqen_view_controller_force_redraw(MarqenViewController *controller)
{
    // Only records; frames come solely from the draw request.
    record("force-redraw top-visible=%d", controller->view ? topVisible(controller->view) : 0);
}

int marqen_view_controller_handle_top_level_message(MarqenViewController *, void *window, uint32_t message,
                                                   uintptr_t, intptr_t, intptr_t *result)
{
    // Only font changes are recorded; with the flag set, the message is reported handled with
    // result 0, otherwise 0 is returned as not handled.
    if (message == WM_FONTCHANGE) {
        record("top-level-message font-change window=%p", window);
        if (hasFlag("handle-font-change")) {
            *result = 0;
            return 1;
        }
    }
    return 0;
}

void marqen_engine_reload_system_fonts(MarqenEngine *)
{
    record("reload-system-fonts");
}

void marqen_embedder_resync_output_streams(void)
{
    record("resync-output-streams");
}

void marqen_view_controller_destroy(MarqenViewController *controller)
{
    record("destroy");
    if (controller->view)
        DestroyWindow(controller->view);
    // Cleared before the engine is freed, so that later draw requests run no callback.
    g_viewEngine = nullptr;
    delete controller->engine;
    delete controller;
}

} // extern "C"

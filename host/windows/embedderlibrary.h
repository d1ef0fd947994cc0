#pragma once

#include "app/embedder/marqenembedder.h"

#include <windows.h>

#include <string>

// The application library, loaded at run time so that the host needs neither its import library nor its
// C runtime: every entry of the C interface is looked up by name.
class EmbedderLibrary
{
public:
    EmbedderLibrary() = default;
    ~EmbedderLibrary();
    EmbedderLibrary(const EmbedderLibrary &) = delete;
    EmbedderLibrary &operator=(const EmbedderLibrary &) = delete;

    // False, with the reason in error(), when the file or one of the entries is missing.
    bool load(const std::wstring &path);
    [[nodiscard]] const std::string &error() const { return m_error; }

    decltype(&marqen_engine_create) engineCreate = nullptr;
    decltype(&marqen_view_controller_create) viewControllerCreate = nullptr;
    decltype(&marqen_view_controller_get_engine) viewControllerGetEngine = nullptr;
    decltype(&marqen_view_controller_get_view_window) viewControllerGetViewWindow = nullptr;
    decltype(&marqen_engine_set_next_frame_callback) engineSetNextFrameCallback = nullptr;
    decltype(&marqen_view_controller_force_redraw) viewControllerForceRedraw = nullptr;
    decltype(&marqen_view_controller_handle_top_level_message) viewControllerHandleTopLevelMessage = nullptr;
    decltype(&marqen_engine_reload_system_fonts) engineReloadSystemFonts = nullptr;
    decltype(&marqen_embedder_resync_output_streams) resyncOutputStreams = nullptr;
    decltype(&marqen_view_controller_destroy) viewControllerDestroy = nullptr;

private:
    HMODULE m_module = nullptr;
    std::string m_error;
};

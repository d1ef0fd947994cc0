/*
 * Loads the application library from a path and looks up each entry of its C interface by name
 * into the public function pointers. Each pointer is usable only after load() has returned true.
 */
#include "embedderlibrary.h"

EmbedderLibrary::~EmbedderLibrary()
{
    if (m_module)
        FreeLibrary(m_module);
}

bool EmbedderLibrary::load(const std::wstring &path)
{
    // The library's own dependencies (Qt) sit beside it, so they are searched for there first.
    m_module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // A missing file stops here, and the Windows error code goes into the message.
    if (!m_module) {
        m_error = "cannot load the application library (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    bool complete = true;
    // Every name is tried even after one fails, so the message lists each missing entry. Two
    // misses give "the application library lacks a, b". The module then stays loaded until the
    // destructor frees it.
    auto resolve = [&](auto &entry, const char *name) {
        // GetProcAddress returns a generic procedure pointer, so it passes through void * to reach
        // the entry's exact function type.
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
            reinterpret_cast<void *>(GetProcAddress(m_module, name)));
        if (!entry) {
            m_error += (m_error.empty() ? "the application library lacks " : ", ") + std::string(name);
            complete = false;
        }
    };
    resolve(engineCreate, "marqen_engine_create");
    resolve(viewControllerCreate, "marqen_view_controller_create");
    resolve(viewControllerGetEngine, "marqen_view_controller_get_engine");
    resolve(viewControllerGetViewWindow, "marqen_view_controller_get_view_window");
    resolve(engineSetNextFrameCallback, "marqen_engine_set_next_frame_callback");
    resolve(viewControllerForceRedraw, "marqen_view_controller_force_redraw");
    resolve(viewControllerHandleTopLevelMessage, "marqen_view_controller_handle_top_level_message");
    resolve(engineReloadSystemFonts, "marqen_engine_reload_system_fonts");
    resolve(resyncOutputStreams, "marqen_embedder_resync_output_streams");
    resolve(viewControllerDestroy, "marqen_view_controller_destroy");
    return complete;
}

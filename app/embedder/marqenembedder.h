#ifndef MARQEN_EMBEDDER_H
#define MARQEN_EMBEDDER_H

/*
 * The C interface between the host program and the application library that embeds the interface.
 * Plain C so that a host built with another compiler or C runtime can load the library at run time:
 * only handles, numbers and UTF-8 text cross it, and each side frees what it allocates.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#if defined(MARQEN_EMBEDDER_BUILDING)
#define MARQEN_EMBEDDER_API __declspec(dllexport)
#else
#define MARQEN_EMBEDDER_API __declspec(dllimport)
#endif
#else
#define MARQEN_EMBEDDER_API __attribute__((visibility("default")))
#endif

typedef struct MarqenEngine MarqenEngine;
typedef struct MarqenViewController MarqenViewController;

/* Paths and arguments are UTF-8; arguments come without the program name. Copied by the callee. */
typedef struct MarqenProject
{
    const char *assets_path;
    const char *icu_data_path;
    const char *app_library_path;
    int argument_count;
    const char *const *arguments;
} MarqenProject;

typedef void (*MarqenFrameCallback)(void *user_data);

/* Returns null when the engine cannot start. */
MARQEN_EMBEDDER_API MarqenEngine *marqen_engine_create(const MarqenProject *project);

/* Takes the engine over, also on failure. Width and height in physical pixels. Null when it fails. */
MARQEN_EMBEDDER_API MarqenViewController *marqen_view_controller_create(int width, int height, MarqenEngine *engine);

/* Null when the controller exists but its engine or view did not come up. */
MARQEN_EMBEDDER_API MarqenEngine *marqen_view_controller_get_engine(MarqenViewController *controller);

/* The native window of the view (an HWND on Windows). */
MARQEN_EMBEDDER_API void *marqen_view_controller_get_view_window(MarqenViewController *controller);

/* Runs callback once, after the next frame has been drawn. */
MARQEN_EMBEDDER_API void marqen_engine_set_next_frame_callback(MarqenEngine *engine, MarqenFrameCallback callback,
                                                               void *user_data);

/* Schedules a frame even if none is pending. */
MARQEN_EMBEDDER_API void marqen_view_controller_force_redraw(MarqenViewController *controller);

/* Sees a top-level window message first; returns non-zero when handled, with the result in *result. */
MARQEN_EMBEDDER_API int marqen_view_controller_handle_top_level_message(MarqenViewController *controller,
                                                                      void *window, uint32_t message,
                                                                      uintptr_t wparam, intptr_t lparam,
                                                                      intptr_t *result);

MARQEN_EMBEDDER_API void marqen_engine_reload_system_fonts(MarqenEngine *engine);

/* After the host has attached a console, so that the library's own C runtime writes to it too. */
MARQEN_EMBEDDER_API void marqen_embedder_resync_output_streams(void);

/* Ends the view and, with it, the engine. */
MARQEN_EMBEDDER_API void marqen_view_controller_destroy(MarqenViewController *controller);

#ifdef __cplusplus
}
#endif

#endif

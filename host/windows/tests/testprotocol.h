#pragma once

#include <windows.h>

// What the host test and the test embedder agree on.
namespace marqen::test {

// Sent to the test embedder's view window: draw one frame, running the pending next-frame callback.
constexpr UINT kDrawFrame = WM_APP + 1;
// Sent to the test embedder's view window: it sends its top-level window the system's DPI-change message,
// suggesting the rectangle (wparam: left and top, lparam: width and height, each as two 16-bit halves).
constexpr UINT kSuggestDpiChange = WM_APP + 2;
constexpr const wchar_t kViewClassName[] = L"MARQEN_TEST_VIEW";
constexpr const wchar_t kHostClassName[] = L"MARQEN_HOST_WINDOW";

} // namespace marqen::test

#pragma once

#include <windows.h>

// What the host test and the test embedder agree on.
namespace marqen::test {

// Sent to the test embedder's view window: draw one frame, running the pending next-frame callback.
constexpr UINT kDrawFrame = WM_APP + 1;
constexpr const wchar_t kViewClassName[] = L"MARQEN_TEST_VIEW";
constexpr const wchar_t kHostClassName[] = L"MARQEN_HOST_WINDOW";

} // namespace marqen::test

// Replaces dwmapi.dll beside the host in its tests: Wine's own accepts the dark title-bar attribute without
// doing anything, so this one records the call where the test can read it (MARQEN_TEST_RECORD).

#include <windows.h>

#include <cstdio>
#include <cstdlib>

extern "C" __declspec(dllexport) HRESULT WINAPI DwmSetWindowAttribute(HWND window, DWORD attribute,
                                                                       const void *value, DWORD size)
{
    const char *path = std::getenv("MARQEN_TEST_RECORD");
    if (!path)
        return S_OK;
    if (FILE *file = std::fopen(path, "ab")) {
        const long number = value && size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1;
        std::fprintf(file, "dwm-attribute window=%p attribute=%lu value=%ld\n", static_cast<void *>(window),
                     static_cast<unsigned long>(attribute), number);
        std::fclose(file);
    }
    return S_OK;
}

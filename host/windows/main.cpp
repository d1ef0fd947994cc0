#include "embedderlibrary.h"
#include "hostwindow.h"
#include "project.h"

#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace {

// Only under a debugger without a parent console: a console of its own, so that output is seen somewhere.
bool createAndAttachConsole()
{
    if (!AllocConsole())
        return false;
    if (!freopen("CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (!freopen("CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    return true;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    const bool ownConsole = !AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent() && createAndAttachConsole();

    Project project(L"data");
    EmbedderLibrary embedder;
    const bool loaded = embedder.load(project.applicationLibraryPath());
    // The library's C runtime may not be the host's, so it moves its own streams to the new console.
    if (ownConsole && loaded)
        embedder.resyncOutputStreams();
    if (!loaded) {
        std::fprintf(stderr, "marqen: %s\n", embedder.error().c_str());
        return 1;
    }

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    project.setArguments(commandLineArguments());

    int code = 0;
    {
        HostWindow window(embedder, project);
        if (!window.create(L"marqen", {10, 10}, {1280, 720})) {
            code = 1;
        } else {
            window.setQuitOnClose(true);
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    CoUninitialize();
    return code;
}

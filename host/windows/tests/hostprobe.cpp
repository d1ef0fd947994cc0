// Drives marqen.exe under Windows (Wine in CI) the way the system and a user would: sets the registry, starts
// the program, looks at its window, asks the test embedder for frames, sends system messages, closes it and
// reads what the test embedder recorded. One scenario per run; exit code 0 when every check held.
//
//   marqen_host_probe.exe <scenario>      (marqen.exe, the test embedder and dwmapi.dll sit beside it)

#include "testprotocol.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using marqen::test::kDrawFrame;
using marqen::test::kHostClassName;
using marqen::test::kSuggestDpiChange;
using marqen::test::kViewClassName;

// Upper bound for every wait on the child process: window readiness, message round trips, drawing
// and exit.
constexpr DWORD kWaitLimitMs = 30000;
constexpr const wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr const wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Failed checks are counted across the whole scenario, and wmain turns any nonzero count into exit
// code 1. g_case labels each failure line so that the cases within one scenario can be told apart.
int g_failures = 0;
std::string g_case;

// A failed check is reported but never stops the scenario, so the later checks still run. Each
// line is flushed at once, so a probe that is killed still leaves its output.
void check(bool condition, const char *format, ...)
{
    if (condition)
        return;
    ++g_failures;
    std::fprintf(stdout, "FAIL [%s] ", g_case.c_str());
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::wstring folderOfThisProgram()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, length);
    return full.substr(0, full.find_last_of(L"\\/"));
}

// An empty optional deletes the value instead of writing it, which lets a case start from "no
// value set". Failing to open or create the key counts as a failed check.
void setUserDword(const wchar_t *key, const wchar_t *name, std::optional<DWORD> value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr)
        != ERROR_SUCCESS) {
        check(false, "cannot open HKCU\\%ls", key);
        return;
    }
    if (value)
        RegSetValueExW(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&*value), sizeof(DWORD));
    else
        RegDeleteValueW(handle, name);
    RegCloseKey(handle);
}

// Each byte becomes two lower-case hex digits, so UTF-8 arguments compare byte for byte with the
// record. An empty text gives "-", so an empty argument is expected as "argument -" and a"b as
// "argument 612262".
std::string hexOf(const std::string &text)
{
    std::string out;
    char digits[3];
    for (unsigned char c : text) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        out += digits;
    }
    return out.empty() ? "-" : out;
}

// A missing file reads as empty text, which record() turns into no lines at all.
std::string readFile(const std::wstring &path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Reads the hex address that the test embedder writes into its record; text that is not hex gives
// 0, which matches no window.
uintptr_t parsePointer(const std::string &text)
{
    return static_cast<uintptr_t>(std::strtoull(text.c_str(), nullptr, 16));
}

// One run of marqen.exe with the test embedder.
class HostRun
{
public:
    // program: marqen.exe beside the probe unless given.
    HostRun(const std::wstring &arguments, const std::string &embedderFlags, std::wstring program = {})
    {
        // Each run gets its own record and error files, named by the probe's process id and a run
        // counter, so consecutive runs in one scenario never read each other's output.
        const std::wstring folder = folderOfThisProgram();
        if (program.empty())
            program = folder + L"\\marqen.exe";
        const std::wstring tag = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++s_runs);
        m_recordPath = folder + L"\\record-" + tag + L".txt";
        m_errorPath = folder + L"\\stderr-" + tag + L".txt";
        // Deleting first means that a record left behind by an earlier probe cannot be taken for
        // this run's record.
        DeleteFileW(m_recordPath.c_str());
        // The child inherits the probe's environment, which is how the test embedder learns where
        // to record and which behaviour flags apply to this run.
        SetEnvironmentVariableW(L"MARQEN_TEST_RECORD", m_recordPath.c_str());
        SetEnvironmentVariableA("MARQEN_TEST_EMBEDDER", embedderFlags.c_str());

        // The error file is opened inheritable and given as both stdout and stderr, so everything
        // the host prints lands in the one file errorOutput reads. The file reaches the child only
        // because CreateProcessW is asked to inherit handles.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        m_errorFile = CreateFileW(m_errorPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = m_errorFile;
        startup.hStdError = m_errorFile;
        // The program path is quoted so that a folder with spaces stays one argument. The test
        // arguments follow unquoted, so their own quoting reaches the host's command-line
        // splitting unchanged.
        std::wstring commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        m_started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                                   &startup, &m_process);
        check(m_started, "marqen.exe did not start (error %lu)", GetLastError());
    }

    // A host still running at teardown is killed with exit code 99, so no window outlives its run.
    // Both temporary files are removed in every case.
    ~HostRun()
    {
        if (m_started) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_process.hProcess, 99);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
        if (m_errorFile != INVALID_HANDLE_VALUE)
            CloseHandle(m_errorFile);
        DeleteFileW(m_recordPath.c_str());
        DeleteFileW(m_errorPath.c_str());
    }

    // The host's top-level window once its creation step is complete, or null when the program ended first.
    HWND waitForWindow()
    {
        if (!m_started)
            return nullptr;
        // A window with the host class is not yet taken as ready; the record must also show a
        // forced redraw before the round trip below.
        const ULONGLONG deadline = GetTickCount64() + kWaitLimitMs;
        while (GetTickCount64() < deadline) {
            if (HWND window = findWindow(); window && recordHas("force-redraw")) {
                // A round trip through its queue: the host is in its message loop, past anything it does
                // before.
                DWORD_PTR ignored = 0;
                SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kWaitLimitMs, &ignored);
                m_window = window;
                return window;
            }
            // The 50 ms wait on the process handle serves both as the polling interval and as the
            // way to notice an early exit, reporting its exit code and captured output.
            if (WaitForSingleObject(m_process.hProcess, 50) == WAIT_OBJECT_0) {
                DWORD code = 0;
                GetExitCodeProcess(m_process.hProcess, &code);
                check(false, "marqen.exe ended (exit code %lu) before its window was ready: %s", code,
                      errorOutput().c_str());
                return nullptr;
            }
        }
        check(false, "no host window within %lu ms", kWaitLimitMs);
        return nullptr;
    }

    // Looked up on each call under the window that waitForWindow found, so it reflects the view
    // child the host holds at that moment.
    HWND view() const { return FindWindowExW(m_window, nullptr, kViewClassName, nullptr); }

    void drawFrame()
    {
        DWORD_PTR answer = 0;
        // The test embedder's view answers 1 once it has drawn; any other answer, a hung host or a
        // timeout fails the check.
        const bool sent = SendMessageTimeoutW(view(), kDrawFrame, 0, 0, SMTO_ABORTIFHUNG, kWaitLimitMs, &answer);
        check(sent && answer == 1, "the test embedder's view did not draw a frame");
    }

    void send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0)
    {
        // The result is ignored; callers judge the effect through window state or the record. The
        // timeout keeps a hung host from blocking the probe forever.
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(m_window, message, wparam, lparam, SMTO_ABORTIFHUNG, kWaitLimitMs, &ignored);
    }

    // Closes the window as the user would and returns the exit code.
    std::optional<DWORD> closeAndWait()
    {
        // Posted rather than sent, as a user's close arrives through the queue. Without a window,
        // this only waits for the process to end on its own.
        if (m_window)
            PostMessageW(m_window, WM_CLOSE, 0, 0);
        return waitForExit();
    }

    std::optional<DWORD> waitForExit()
    {
        // On a timeout, or when the program never started, it records a failure and returns no
        // value, so callers comparing with 0u or 1u fail as well.
        if (!m_started || WaitForSingleObject(m_process.hProcess, kWaitLimitMs) != WAIT_OBJECT_0) {
            check(false, "marqen.exe did not end within %lu ms", kWaitLimitMs);
            return std::nullopt;
        }
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

    // Re-reads the file on every call, so each query sees whatever the test embedder has written
    // so far.
    [[nodiscard]] std::vector<std::string> record() const
    {
        std::vector<std::string> lines;
        std::istringstream in(readFile(m_recordPath));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    [[nodiscard]] std::vector<std::string> recordStartingWith(const std::string &prefix) const
    {
        std::vector<std::string> found;
        // rfind from position 0 matches only at the start of a line, which makes this a prefix
        // test.
        for (const std::string &line : record())
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    [[nodiscard]] bool recordHas(const std::string &prefix) const { return !recordStartingWith(prefix).empty(); }

    [[nodiscard]] std::string errorOutput() const { return readFile(m_errorPath); }

private:
    // Matches on both the owning process and the host class name, so a window of another program
    // or of an earlier run is never picked. Enumeration stops at the first match.
    HWND findWindow() const
    {
        struct Search
        {
            DWORD process;
            HWND found;
        } search{m_process.dwProcessId, nullptr};
        EnumWindows(
            [](HWND window, LPARAM parameter) -> BOOL {
                auto *s = reinterpret_cast<Search *>(parameter);
                wchar_t className[64] = {};
                GetClassNameW(window, className, 64);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == s->process && std::wcscmp(className, kHostClassName) == 0) {
                    s->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // Shared by every HostRun in the probe process, so file names stay unique across all the runs
    // of one scenario.
    static inline int s_runs = 0;
    std::wstring m_recordPath;
    std::wstring m_errorPath;
    HANDLE m_errorFile = INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION m_process{};
    bool m_started = false;
    HWND m_window = nullptr;
};

// Both client corners are mapped to screen coordinates so the result can be compared directly with
// GetWindowRect of the child view.
RECT screenRectOfClient(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT *>(&client), 2);
    return client;
}

bool sameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The window is hidden until the first frame, holds the view as its child filling its client area, gave the
// view its client size, and ends with exit code 0 when closed, destroying the view controller.
void firstFrame()
{
    g_case = "first frame";
    // 96 dots per inch puts this case at 100% scale, whatever an earlier scenario left in the
    // registry.
    setUserDword(kDesktopKey, L"LogPixels", 96);
    HostRun run(L"", "");
    HWND window = run.waitForWindow();
    if (!window)
        return;
    check(!IsWindowVisible(window), "the window is visible before the first frame");
    // Before any frame there must be exactly one forced redraw, and the test embedder must have
    // seen the window hidden at that moment.
    const std::vector<std::string> redraws = run.recordStartingWith("force-redraw");
    check(redraws.size() == 1 && redraws[0] == "force-redraw top-visible=0",
          "expected one forced redraw while hidden");
    const std::vector<std::string> calls = run.record();
    // A missing entry keeps its index at the record's size, so the ordering check below fails when
    // the callback line is absent.
    size_t callbackAt = calls.size();
    size_t redrawAt = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == "next-frame-callback")
            callbackAt = i;
        if (calls[i].rfind("force-redraw", 0) == 0)
            redrawAt = i;
    }
    check(callbackAt < redrawAt, "the next-frame callback must be set before the forced redraw");

    wchar_t title[32] = {};
    GetWindowTextW(window, title, 32);
    check(std::wcscmp(title, L"marqen") == 0, "title is \"%ls\"", title);

    HWND view = run.view();
    check(view && GetParent(view) == window, "the view is not the window's child");
    if (view) {
        check((GetWindowLongW(view, GWL_STYLE) & WS_CHILD) != 0, "the view lacks the child style");
        RECT viewRect{};
        GetWindowRect(view, &viewRect);
        const RECT client = screenRectOfClient(window);
        check(sameRect(viewRect, client), "view (%ld,%ld,%ld,%ld) does not fill the client area (%ld,%ld,%ld,%ld)",
              viewRect.left, viewRect.top, viewRect.right, viewRect.bottom, client.left, client.top, client.right,
              client.bottom);
        // The controller's recorded size must equal the client size; a 1264 x 681 client area, for
        // example, must appear as "view-controller 1264 681".
        const std::vector<std::string> created = run.recordStartingWith("view-controller ");
        char expected[64];
        std::snprintf(expected, sizeof expected, "view-controller %ld %ld", client.right - client.left,
                      client.bottom - client.top);
        check(created.size() == 1 && created[0] == expected, "view created as \"%s\", expected \"%s\"",
              created.empty() ? "" : created[0].c_str(), expected);
        const std::vector<std::string> handles = run.recordStartingWith("view-window ");
        // substr(12) skips "view-window ", leaving the hex address of the window the host actually
        // placed.
        check(!handles.empty() && parsePointer(handles[0].substr(12)) == reinterpret_cast<uintptr_t>(view),
              "the host placed another window than the view it was given");
    }

    // The window must be hidden while the first frame draws and shown by the time the after-frame
    // callback runs.
    run.drawFrame();
    check(IsWindowVisible(window), "the window is hidden after the first frame");
    check(run.recordStartingWith("frame ") == std::vector<std::string>{"frame top-visible=0"},
          "the window was visible when the first frame was drawn");
    check(run.recordStartingWith("after-frame ") == std::vector<std::string>{"after-frame top-visible=1"},
          "the first frame did not show the window");

    const std::optional<DWORD> code = run.closeAndWait();
    check(code == 0u, "exit code %lu after closing, expected 0", code.value_or(999));
    const std::vector<std::string> calls2 = run.record();
    // "destroy" must be the final record line and appear only once, so nothing reached the
    // controller after it was destroyed.
    check(!calls2.empty() && calls2.back() == "destroy", "the view controller was not destroyed last");
    check(run.recordStartingWith("destroy").size() == 1, "the view controller was destroyed more than once");
}

// Origin (10, 10) and size 1280 x 720 in logical pixels, scaled by the monitor's DPI.
void scaling(DWORD dpi, RECT expected)
{
    // The case is labelled in percent: 96 gives 100% and 144 gives 150%.
    g_case = "scaling at " + std::to_string(dpi * 100 / 96) + "%";
    setUserDword(kDesktopKey, L"LogPixels", dpi);
    HostRun run(L"", "");
    HWND window = run.waitForWindow();
    if (window) {
        RECT frame{};
        GetWindowRect(window, &frame);
        check(sameRect(frame, expected), "window at (%ld,%ld) size %ldx%ld, expected (%ld,%ld) size %ldx%ld",
              frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, expected.left,
              expected.top, expected.right - expected.left, expected.bottom - expected.top);
        run.drawFrame();
        check(run.closeAndWait() == 0u, "exit code after closing is not 0");
    }
    // Restores 96 so that later runs under the same user start at 100%.
    setUserDword(kDesktopKey, L"LogPixels", 96);
}

void checkViewFillsClientArea(HostRun &run, HWND window)
{
    HWND view = run.view();
    RECT viewRect{};
    GetWindowRect(view, &viewRect);
    const RECT client = screenRectOfClient(window);
    check(view && sameRect(viewRect, client), "view (%ld,%ld,%ld,%ld) does not fill the client area (%ld,%ld,%ld,%ld)",
          viewRect.left, viewRect.top, viewRect.right, viewRect.bottom, client.left, client.top, client.right,
          client.bottom);
}

// Resizing keeps the view filling the window; a DPI change moves the window to the suggested rectangle.
void resizeAndDpiChange()
{
    g_case = "resize and DPI change";
    setUserDword(kDesktopKey, L"LogPixels", 96);
    HostRun run(L"", "");
    HWND window = run.waitForWindow();
    if (!window)
        return;
    run.drawFrame();
    // The window is moved and resized from outside, then WM_NULL makes a round trip through the
    // host's queue before the view is measured.
    SetWindowPos(window, nullptr, 40, 30, 900, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    run.send(WM_NULL);
    checkViewFillsClientArea(run, window);

    // The suggestion travels to the test embedder with its origin in wparam and its size in
    // lparam: (120, 80) and 1500 x 900. Each part is 16 bits, so these values fit.
    const RECT suggested{120, 80, 120 + 1500, 80 + 900};
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(run.view(), kSuggestDpiChange, MAKEWPARAM(suggested.left, suggested.top),
                        MAKELPARAM(suggested.right - suggested.left, suggested.bottom - suggested.top),
                        SMTO_ABORTIFHUNG, kWaitLimitMs, &answer);
    // An answer of 1 means the test embedder passed the suggestion on. The window must then sit
    // exactly on the suggested rectangle, and the view must still fill it.
    check(answer == 1, "the test embedder did not pass on the DPI change");
    RECT frame{};
    GetWindowRect(window, &frame);
    check(sameRect(frame, suggested), "after a DPI change the window is at (%ld,%ld) size %ldx%ld, not where suggested",
          frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    checkViewFillsClientArea(run, window);
    check(run.closeAndWait() == 0u, "exit code after closing is not 0");
}

// The resource's bytes are copied into a string of its full size. A missing resource gives empty
// text, so the manifest searches that follow fail.
std::string resourceText(HMODULE module, LPCWSTR type, LPCWSTR name)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    const auto *data = static_cast<const char *>(LockResource(LoadResource(module, found)));
    return data ? std::string(data, SizeofResource(module, found)) : std::string();
}

// Reads only from the string table at this fixed path; a field stored in any other table reads as
// empty and fails its comparison.
std::wstring versionString(const std::vector<BYTE> &block, const wchar_t *name)
{
    wchar_t *value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&value), &length) || !value)
        return {};
    return std::wstring(value);
}

// What Windows reads from the file itself: icon, manifest and version.
void resources()
{
    g_case = "resources";
    const std::wstring program = folderOfThisProgram() + L"\\marqen.exe";
    // Loading as a data file and image resource lets the resources be read without running the
    // program or resolving its imports.
    HMODULE module =
        LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    check(module != nullptr, "cannot read marqen.exe's resources");
    if (!module)
        return;
    check(FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)) != nullptr, "no icon 101");
    const std::string manifest = resourceText(module, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    check(manifest.find(">PerMonitorV2<") != std::string::npos, "the manifest does not ask for per-monitor DPI v2");
    check(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos,
          "the manifest does not declare Windows 10");
    check(manifest.find("level=\"asInvoker\"") != std::string::npos, "the manifest does not run as the invoker");
    FreeLibrary(module);

    DWORD ignored = 0;
    // A size of 0 means there is no version resource. The vector is then empty, and the field
    // checks are skipped after one failure.
    std::vector<BYTE> block(GetFileVersionInfoSizeW(program.c_str(), &ignored));
    check(!block.empty() && GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(block.size()), block.data()),
          "no version resource");
    if (block.empty())
        return;
    const struct
    {
        const wchar_t *name;
        const wchar_t *expected;
    } fields[] = {
        {L"ProductName", L"marqen"},
        {L"OriginalFilename", L"marqen.exe"},
        {L"FileVersion", L"1.0.7+2008"},
        {L"ProductVersion", L"1.0.7+2008"},
    };
    for (const auto &field : fields) {
        const std::wstring value = versionString(block, field.name);
        check(value == field.expected, "%ls is \"%ls\", expected \"%ls\"", field.name, value.c_str(),
              field.expected);
    }
}

// Each flag makes the test embedder fail at a different step, and the host must exit with 1
// without setting a next-frame callback. Only the first two cases expect the failure message. The
// third instead expects the controller it did receive to be destroyed.
void viewFailures()
{
    struct Case
    {
        const char *name;
        const char *flags;
        bool message;
    };
    const Case cases[] = {
        {"engine cannot start", "fail-engine", true},
        {"view controller cannot be created", "fail-view", true},
        {"controller without a view", "no-view-window", false},
    };
    for (const Case &c : cases) {
        g_case = c.name;
        HostRun run(L"", c.flags);
        const std::optional<DWORD> code = run.waitForExit();
        check(code == 1u, "exit code %lu, expected 1", code.value_or(999));
        check(!run.recordHas("next-frame-callback"), "the host went on after the failure");
        const bool said = run.errorOutput().find("Failed to create view controller.") != std::string::npos;
        check(said == c.message, "the error stream %s the failure message (it holds \"%s\")",
              c.message ? "lacks" : "has", run.errorOutput().c_str());
        if (std::strcmp(c.flags, "no-view-window") == 0)
            check(run.recordHas("destroy"), "the controller without a view was not destroyed");
    }

    // A copy of the host in a folder of its own has no application library beside it, so loading
    // fails before the test embedder can record anything.
    g_case = "no application library";
    const std::wstring alone = folderOfThisProgram() + L"\\alone";
    CreateDirectoryW(alone.c_str(), nullptr);
    const std::wstring program = alone + L"\\marqen.exe";
    check(CopyFileW((folderOfThisProgram() + L"\\marqen.exe").c_str(), program.c_str(), FALSE),
          "cannot copy marqen.exe");
    {
        HostRun run(L"", "", program);
        const std::optional<DWORD> code = run.waitForExit();
        check(code == 1u, "exit code %lu, expected 1", code.value_or(999));
        check(run.record().empty(), "something answered for the missing library");
        check(run.errorOutput().find("cannot load the application library") != std::string::npos,
              "the error stream does not name the missing library: \"%s\"", run.errorOutput().c_str());
    }
    // Runs after the scope above has destroyed the HostRun, so the process has ended and its
    // handles are closed before the copy is deleted.
    DeleteFileW(program.c_str());
    RemoveDirectoryW(alone.c_str());
}

// Each case passes a raw command line and expects the split arguments the test embedder records.
// They are compared as hex, so non-ASCII text must match byte for byte.
void arguments()
{
    struct Case
    {
        const char *name;
        std::wstring commandLine;
        std::vector<std::string> expected;
    };
    // In the last case the second argument holds a lone surrogate, and it must arrive as one empty
    // argument rather than partly converted.
    const std::vector<Case> cases = {
        {"none", L"", {}},
        {"Arabic word", L"مرحبا", {"مرحبا"}},
        {"quoted Arabic path with spaces", L"--data-dir \"C:\\دفاتر المحل\\2024\"",
         {"--data-dir", "C:\\دفاتر المحل\\2024"}},
        {"empty and escaped quote", L"\"\" a\\\"b", {"", "a\"b"}},
        {"currency and Arabic digits", L"ج.م ١٢٣٤٫٥٠", {"ج.م", "١٢٣٤٫٥٠"}},
        {"lone surrogate gives an empty argument", std::wstring(L"ok x") + wchar_t(0xD800) + L"y", {"ok", ""}},
    };
    for (const Case &c : cases) {
        g_case = "arguments: " + std::string(c.name);
        HostRun run(c.commandLine, "");
        // waitForWindow has already reported the failure, so the remaining checks for this case
        // are skipped.
        if (!run.waitForWindow())
            continue;
        const std::vector<std::string> engine = run.recordStartingWith("engine ");
        check(engine.size() == 1, "the engine was created %zu times", engine.size());
        if (engine.size() == 1) {
            check(engine[0].find("count=" + std::to_string(c.expected.size())) != std::string::npos,
                  "argument count wrong in \"%s\"", engine[0].c_str());
            // Only the path endings are checked, because the absolute folder depends on where the
            // probe runs. The engine line is expected to list assets, icu, app and count in that
            // order.
            check(engine[0].find("\\data\\assets icu=") != std::string::npos
                      && engine[0].find("\\data\\icudtl.dat app=") != std::string::npos
                      && engine[0].find("\\marqenapp.dll count=") != std::string::npos,
                  "project paths wrong in \"%s\"", engine[0].c_str());
        }
        std::vector<std::string> expected;
        for (const std::string &argument : c.expected)
            expected.push_back("argument " + hexOf(argument));
        const std::vector<std::string> received = run.recordStartingWith("argument ");
        check(received == expected, "arguments received differ from those given (%zu received)", received.size());
        run.drawFrame();
        check(run.closeAndWait() == 0u, "exit code after closing is not 0");
    }
}

// Each case sets the theme value before launch, changes it while the host runs, then sends the
// colorization message. Every dark-mode value the host set, at start and after the change, is
// collected in order; for example, light and then dark expects 0 and then 1.
void titleBarTheme()
{
    struct Case
    {
        const char *name;
        std::optional<DWORD> atStart;
        std::optional<DWORD> changedTo;
        std::vector<std::string> expectedValues; // the dark-mode values set, in order
    };
    const Case cases[] = {
        {"no value, then dark", std::nullopt, 0, {"1"}},
        {"light, then dark", 1, 0, {"0", "1"}},
        {"dark, then light", 0, 1, {"1", "0"}},
        {"dark, then the value is removed", 0, std::nullopt, {"1"}},
    };
    for (const Case &c : cases) {
        g_case = std::string("title bar: ") + c.name;
        setUserDword(kPersonalizeKey, L"AppsUseLightTheme", c.atStart);
        HostRun run(L"", "");
        HWND window = run.waitForWindow();
        if (!window)
            continue;
        setUserDword(kPersonalizeKey, L"AppsUseLightTheme", c.changedTo);
        // Sent synchronously with a timeout, so the host has handled the message before the record
        // is read.
        run.send(WM_DWMCOLORIZATIONCOLORCHANGED, 0x80000000, TRUE);
        std::vector<std::string> values;
        for (const std::string &line : run.recordStartingWith("dwm-attribute ")) {
            char pointer[32] = {};
            unsigned long attribute = 0;
            long value = 0;
            // Each line must yield all three fields; the pointer field is capped at 31 characters
            // to fit its buffer.
            if (std::sscanf(line.c_str(), "dwm-attribute window=%31s attribute=%lu value=%ld", pointer, &attribute,
                            &value)
                != 3) {
                check(false, "unreadable record \"%s\"", line.c_str());
                continue;
            }
            check(parsePointer(pointer) == reinterpret_cast<uintptr_t>(window),
                  "the attribute was set on another window");
            check(attribute == 20, "attribute %lu set, expected 20 (immersive dark mode)", attribute);
            values.push_back(std::to_string(value));
        }
        std::string got;
        for (const std::string &v : values)
            got += v + " ";
        check(values == c.expectedValues, "dark-mode values set: [%s]", got.c_str());
        run.drawFrame();
        check(run.closeAndWait() == 0u, "exit code after closing is not 0");
    }
    // Leaves the value at 1 so that later runs start from the light theme.
    setUserDword(kPersonalizeKey, L"AppsUseLightTheme", 1);
}

// The view controller sees top-level messages first; a font change it leaves alone reloads the fonts.
void fontChange()
{
    struct Case
    {
        const char *name;
        const char *flags;
        bool reloads;
    };
    const Case cases[] = {
        {"left to the host", "", true},
        {"handled by the view controller", "handle-font-change", false},
    };
    for (const Case &c : cases) {
        g_case = std::string("font change ") + c.name;
        HostRun run(L"", c.flags);
        HWND window = run.waitForWindow();
        if (!window)
            continue;
        // The view controller must see the font change exactly once. When it claims the message,
        // the host must not reload the fonts itself.
        run.send(WM_FONTCHANGE);
        check(run.recordStartingWith("top-level-message font-change").size() == 1,
              "the view controller did not see the font change once");
        check(run.recordHas("reload-system-fonts") == c.reloads, "fonts %s reloaded",
              c.reloads ? "were not" : "were");
        run.drawFrame();
        check(run.closeAndWait() == 0u, "exit code after closing is not 0");
    }
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const std::map<std::wstring, std::function<void()>> scenarios = {
        {L"first-frame", firstFrame},
        {L"scaling-100", [] { scaling(96, RECT{10, 10, 10 + 1280, 10 + 720}); }},
        {L"scaling-150", [] { scaling(144, RECT{15, 15, 15 + 1920, 15 + 1080}); }},
        {L"view-failures", viewFailures},
        {L"arguments", arguments},
        {L"title-bar-theme", titleBarTheme},
        {L"font-change", fontChange},
        {L"resize-and-dpi-change", resizeAndDpiChange},
        {L"resources", resources},
    };
    // Exactly one argument naming a known scenario is accepted. Anything else prints the list and
    // returns 2, which is distinct from 1 for failed checks.
    const auto scenario = argc == 2 ? scenarios.find(argv[1]) : scenarios.end();
    if (scenario == scenarios.end()) {
        std::fprintf(stderr, "usage: marqen_host_probe <scenario>; scenarios:");
        for (const auto &entry : scenarios)
            std::fprintf(stderr, " %ls", entry.first.c_str());
        std::fputc('\n', stderr);
        return 2;
    }
    scenario->second();
    // Each wide unit of the scenario name is copied into a char for printing; the names in the
    // table are plain ASCII, so they print as given.
    std::printf("%s: %s\n", g_failures ? "FAILED" : "PASSED", std::string(argv[1], argv[1] + wcslen(argv[1])).c_str());
    return g_failures ? 1 : 0;
}

/*
 * Builds, from the running executable's folder, the UTF-8 asset, ICU data and application-library
 * paths the engine receives, and converts the process's command line to UTF-8 arguments. It also
 * keeps the library path in UTF-16, which is what loading uses. Project owns every string, and
 * view() hands out C pointers into them. A MarqenProject therefore stays usable only while its
 * Project lives and setArguments is not called again, because that call rebuilds the pointer
 * array.
 */
#include "project.h"

#include <windows.h>

#include <shellapi.h>

namespace {

constexpr size_t kMaxArgumentUnits = 32767;

std::wstring executableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the full buffer size when it truncates, so a length equal to the
    // size means the buffer doubles and the call is retried (260, then 520 units).
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

} // namespace

std::string utf8FromUtf16(const wchar_t *text)
{
    if (!text)
        return {};
    // Scanning at most one unit past the limit is enough to tell an over-long text from one
    // exactly at the limit.
    const size_t units = wcsnlen(text, kMaxArgumentUnits + 1);
    if (units == 0 || units > kMaxArgumentUnits)
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(units), nullptr,
                                           0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string utf8(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(units), utf8.data(), length,
                            nullptr, nullptr)
        != length)
        return {};
    return utf8;
}

std::vector<std::string> commandLineArguments()
{
    int count = 0;
    wchar_t **split = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (!split)
        return arguments;
    // Starts at 1 to drop the program name, which the split puts first.
    for (int i = 1; i < count; ++i)
        arguments.push_back(utf8FromUtf16(split[i]));
    LocalFree(split);
    return arguments;
}

Project::Project(const std::wstring &dataFolder)
{
    const std::wstring folder = executableFolder();
    const std::wstring data = folder + L"\\" + dataFolder;
    m_assetsPath = utf8FromUtf16((data + L"\\assets").c_str());
    m_icuDataPath = utf8FromUtf16((data + L"\\icudtl.dat").c_str());
    m_appLibraryPathWide = folder + L"\\marqenapp.dll";
    m_appLibraryPath = utf8FromUtf16(m_appLibraryPathWide.c_str());
}

void Project::setArguments(std::vector<std::string> arguments)
{
    m_arguments = std::move(arguments);
    m_argumentPointers.clear();
    for (const std::string &argument : m_arguments)
        m_argumentPointers.push_back(argument.c_str());
}

MarqenProject Project::view() const
{
    MarqenProject project{};
    project.assets_path = m_assetsPath.c_str();
    project.icu_data_path = m_icuDataPath.c_str();
    project.app_library_path = m_appLibraryPath.c_str();
    project.argument_count = static_cast<int>(m_argumentPointers.size());
    project.arguments = m_argumentPointers.data();
    return project;
}

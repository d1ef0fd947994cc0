#pragma once

#include "app/embedder/marqenembedder.h"

#include <string>
#include <vector>

// What the host hands to the engine: paths under the executable's folder and the entry-point arguments.
class Project
{
public:
    // dataFolder is relative to the executable's folder.
    explicit Project(const std::wstring &dataFolder);

    void setArguments(std::vector<std::string> arguments);
    [[nodiscard]] const std::vector<std::string> &arguments() const { return m_arguments; }
    [[nodiscard]] const std::wstring &applicationLibraryPath() const { return m_appLibraryPathWide; }

    // Valid while this project lives and is not changed.
    [[nodiscard]] MarqenProject view() const;

private:
    std::string m_assetsPath;
    std::string m_icuDataPath;
    std::string m_appLibraryPath;
    std::wstring m_appLibraryPathWide;
    std::vector<std::string> m_arguments;
    std::vector<const char *> m_argumentPointers;
};

// A conversion failure (a lone surrogate, more than 32,767 units) gives an empty text.
std::string utf8FromUtf16(const wchar_t *text);

// The process's arguments split the Windows way, without the program, as UTF-8.
std::vector<std::string> commandLineArguments();

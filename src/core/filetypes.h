#pragma once

#include <QLatin1StringView>

#include <array>

// The document types the program declares to the system: plain text files.
// The file dialogs set no filter of their own.
struct FileType {
    QLatin1StringView name;
    QLatin1StringView extension;
    QLatin1StringView macTypeCode;
    QLatin1StringView macCreatorCode; // "????": any creator
};

inline constexpr std::array<FileType, 1> kDeclaredFileTypes{{
    {QLatin1StringView("untitled"), QLatin1StringView(".txt"), QLatin1StringView("TEXT"),
     QLatin1StringView("????")},
}};

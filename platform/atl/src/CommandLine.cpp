/*
 * Picks the registration switch out of a server's command line: the scan stops at the first word
 * after a dash or slash that matches, and without one the server runs.
 */
#include "atl/AtlCommandLine.h"

#include <cwchar>
#include <cwctype>

namespace ATL {
namespace {

bool wordAt(const wchar_t* text, const wchar_t* word)
{
    for (; *word; ++text, ++word) {
        if (!*text || std::towupper(*text) != std::towupper(*word))
            return false;
    }
    // The word must end here, so RegServerX does not match RegServer.
    return *text == L'\0' || *text == L' ' || *text == L'\t';
}

} // namespace

ServerCommand scanServerCommandLine(const wchar_t* commandLine) noexcept
{
    for (const wchar_t* next = commandLine; next && (next = std::wcspbrk(next, L"-/")) != nullptr;) {
        ++next;
        if (wordAt(next, L"UnregServer"))
            return ServerCommand::unregisterServer;
        if (wordAt(next, L"RegServer"))
            return ServerCommand::registerServer;
    }
    return ServerCommand::run;
}

} // namespace ATL

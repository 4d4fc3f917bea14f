// The header directives of script text given to AddCode: "#include <expression>" and
// "#addCode <expression>" lines before the first line of code.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ScriptCore {

struct Directive {
    std::wstring name;     // as written, with its "#"
    std::wstring argument; // up to the line end; trailing blanks kept
};

struct ScriptHeader {
    std::vector<Directive> directives;
    std::wstring body; // from the first line of code to the end
};

// Blank and comment lines of the header are dropped; a "#" line with no blank after its name
// yields nothing; a "#" line that is the last one of the text ends at the text's end.
ScriptHeader parseDirectives(const wchar_t* text, std::size_t length);

// The whole file, read as bytes of the ANSI code page, up to its first zero byte. Nothing when
// the file cannot be opened or read completely, or is empty.
std::optional<std::wstring> loadScriptFile(const std::wstring& fileName);

} // namespace ScriptCore

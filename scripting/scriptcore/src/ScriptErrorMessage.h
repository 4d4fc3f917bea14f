// The text that a script error reported by the engine becomes.
#pragma once

#include <windows.h>

#include <string>

namespace ScriptCore {

struct ScriptErrorDetails {
    std::wstring source;
    std::wstring description;
    SCODE code = S_OK;
    ULONG line = 0;
    LONG character = 0;
    std::wstring sourceLine;
};

// Source and description on the first lines, the code behind them, then the position and the
// offending line: "S\nD, Code: 0x800a0401\nLine: 3, Char: 7\nx = ".
std::wstring scriptErrorMessage(const ScriptErrorDetails& details);

} // namespace ScriptCore

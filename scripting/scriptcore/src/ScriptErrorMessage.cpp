/*
 * Joins the parts of a script error into one text, leaving out empty strings along with their
 * separators.
 */
#include "ScriptErrorMessage.h"

#include <cwchar>

namespace ScriptCore {

std::wstring scriptErrorMessage(const ScriptErrorDetails& details)
{
    std::wstring message = details.source;
    if (!details.description.empty()) {
        if (!message.empty())
            message += L'\n';
        message += details.description;
    }
    if (!message.empty())
        message += L", Code: 0x";
    // The longest number text is 8 + 7 + 10 + 8 + 10 = 43 characters, so 64 leaves room for the
    // terminator.
    wchar_t number[64];
    std::swprintf(number, 64, L"%lx\nLine: %lu, Char: %lu", static_cast<unsigned long>(details.code),
                  static_cast<unsigned long>(details.line), static_cast<unsigned long>(details.character));
    message += number;
    if (!details.sourceLine.empty())
        message.append(L"\n").append(details.sourceLine);
    return message;
}

} // namespace ScriptCore

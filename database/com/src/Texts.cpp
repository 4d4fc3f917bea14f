/*
 * Copies texts between BSTRs and strings by counted length, so embedded nulls survive in wide
 * text; 8-bit text passes through wide text, and a failed allocation throws.
 */
#include "Texts.h"

#include "vod/TextEncoding.h"

#include <comdef.h>

namespace dbo {

std::wstring wide(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

std::string ansi(BSTR text)
{
    return vod::to_ansi(wide(text));
}

BSTR newText(std::wstring_view text)
{
    BSTR result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!result)
        _com_issue_error(E_OUTOFMEMORY);
    return result;
}

BSTR newText(const char* ansiText)
{
    return newText(vod::from_ansi(ansiText));
}

} // namespace dbo

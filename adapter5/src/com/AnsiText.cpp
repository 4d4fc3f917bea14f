/*
 * Converts by explicit length instead of stopping at a terminator, so embedded null characters are
 * part of the text.
 */
#include "com/AnsiText.h"

#include <CodePageText.h>

#include <vector>

namespace Kavrel {

std::string ansiText(BSTR text)
{
    const int length = text ? static_cast<int>(SysStringLen(text)) : 0;
    if (length == 0)
        return {};
    return comsupp::toAnsi(std::wstring_view(text, static_cast<size_t>(length)), comsupp::BestFit::refused);
}

BSTR bstrFromAnsi(const std::string& text)
{
    const int length = static_cast<int>(text.size());
    // The first call only measures; the second fills a string of that size. The caller must free
    // the result, which is null if allocation fails.
    const int size = length ? MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0) : 0;
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(size));
    if (result && size)
        MultiByteToWideChar(CP_ACP, 0, text.data(), length, result, size);
    return result;
}

} // namespace Kavrel

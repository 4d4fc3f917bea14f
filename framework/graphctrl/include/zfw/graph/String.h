#pragma once

#include <string>

#include "ztk/string.h"
#include "zfw/common/CountedWideString.h"
#include "zfw/graph/GraphCtrlApi.h"

namespace Zfw::Graph {

// The diagram library's counted UTF-16 text, for names and tooltip texts: exactly `size()`
// units, no terminator, no buffer while empty; 8-bit texts convert through the ANSI code page.
class ZFW_GRAPHCTRL_API string : public Common::CountedWideString<string> {
    using Base = Common::CountedWideString<string>;

public:
    static const string ms_EMPTY_STRING;
    static const string ms_NEW_LINE_SYMBOLS_STRING; // LF, CR
    static const long ms_NPOS_FFFFFFFF;
    static const wchar_t ms_SLASH_N;
    static const wchar_t ms_SLASH_R;
    static const wchar_t ms_SLASH_T;
    static const wchar_t ms_SPACE;
    static const wchar_t ms_0, ms_1, ms_2, ms_3, ms_4, ms_5, ms_6, ms_7, ms_8, ms_9;
    static const unsigned long ms_WCHAR_SIZE_2;

    using Base::Base;
    string() = default;
    string(const string& other) = default;
    ~string() override;

    string& operator=(const string& other)
    {
        Base::operator=(other);
        return *this;
    }
    using Base::operator=;

    // Decimal digits after leading tabs and spaces, in 32 bits without an overflow check. An
    // empty or blank text leaves value alone; another character ends with false, value as
    // accumulated so far.
    bool convertDecimalToUnsignedInt(unsigned long& value) const;
};

} // namespace Zfw::Graph

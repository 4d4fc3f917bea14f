// The library's own failures: code 0x80040200, a fixed first line asking the user to report
// the fault, then the detail.
#pragma once

#include "KavrelUtil/KavrelUtilApi.h"

#include <kcl/Exception.h>

namespace KavrelUtil {

class KAVRELUTIL_API KavrelUtilError : public kcl::Exception {
public:
    static constexpr HRESULT kCode = static_cast<HRESULT>(0x80040200);

    // The detail formatted printf-style, cut to 2047 characters.
    explicit KavrelUtilError(const wchar_t* format, ...);
    KavrelUtilError(const KavrelUtilError& other) = default;
    ~KavrelUtilError() override;

    // "Invalid size of properties vector."
    static KavrelUtilError invalidPropertiesSize();
    // "Invalid parameter."
    static KavrelUtilError invalidParameter();
};

} // namespace KavrelUtil

// The register's error: "Invalid value." directly followed by a detail; code 2.
#pragma once

#include "ControlsApi.h"

#include <kcl/Exception.h>

namespace KavrelCtrls {

class KAVRELCTRLS_API ERegister : public kcl::Exception {
public:
    static constexpr HRESULT errorCode = 2;

    // The detail from a printf-style format, at most 2047 characters.
    explicit ERegister(const wchar_t* format, ...);
    explicit ERegister(const _bstr_t& detail);
    ERegister(const ERegister& other) = default;
    ~ERegister() override;
};

} // namespace KavrelCtrls

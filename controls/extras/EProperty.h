// Errors of property descriptor texts: code 2 for a format error, 3 for a parsing error.
#pragma once

#include "ControlsApi.h"

#include <kcl/Exception.h>

#include <string>

namespace KavrelCtrls {

class KAVRELCTRLS_API EProperty : public kcl::Exception {
public:
    static constexpr HRESULT formatErrorCode = 2;
    static constexpr HRESULT parsingErrorCode = 3;

    EProperty(const _bstr_t& message, HRESULT code);
    EProperty(const EProperty& other) = default;
    ~EProperty() override;

    // "Format error." directly followed by the detail.
    static EProperty formatError(const std::string& detail);
    // "Parsing error." directly followed by the detail.
    static EProperty parsingError(const std::string& detail);
};

} // namespace KavrelCtrls

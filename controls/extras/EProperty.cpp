/*
 * Builds the format and parsing errors of descriptor texts, joining prefix and detail without a
 * space: the detail "Bad" gives "Format error.Bad".
 */
#include "extras/EProperty.h"

namespace KavrelCtrls {

EProperty::EProperty(const _bstr_t& message, HRESULT code) : kcl::Exception(message, code) {}

EProperty::~EProperty() = default;

EProperty EProperty::formatError(const std::string& detail)
{
    return EProperty(_bstr_t("Format error.") + _bstr_t(detail.c_str()), formatErrorCode);
}

EProperty EProperty::parsingError(const std::string& detail)
{
    return EProperty(_bstr_t("Parsing error.") + _bstr_t(detail.c_str()), parsingErrorCode);
}

} // namespace KavrelCtrls

/*
 * Builds the exception's text from its code before the base class is constructed. The HRESULT is
 * E_FAIL for each code, so handlers tell failures apart by kind().
 */
#include "ERegisterSheet.h"

namespace RegisterDocument {

namespace {

std::string textOf(ERegisterSheet::Code code, const std::string& detail)
{
    switch (code) {
    case ERegisterSheet::InternalError:
        return "Internal error." + detail;
    case ERegisterSheet::CanceledByUser:
        return "Operation canceled by user.";
    case ERegisterSheet::WriteFailed:
        return "Failed write to file";
    }
    // Reached for a value outside the enum.
    return detail;
}

} // namespace

ERegisterSheet::ERegisterSheet(Code code, const std::string& detail)
    : kcl::Exception(_bstr_t(textOf(code, detail).c_str()), E_FAIL), m_kind(code)
{
}

} // namespace RegisterDocument

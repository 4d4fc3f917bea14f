// The failures of a mutable database object, each with its fixed code and text.
#pragma once

#include "cmn/Exception.h"

#include <string>

namespace dbo {

class EDBObject : public cmn::Exception {
public:
    // The text is followed directly by the name, cut to 2047 characters.
    static EDBObject propertyNotFound(const std::wstring& name);
    static EDBObject referenceNotFound(const std::wstring& name);
    static EDBObject collectionNotFound(const std::wstring& name);
    static EDBObject methodNotImplemented();

private:
    EDBObject(HRESULT code, const _bstr_t& message) : cmn::Exception(code, message) {}
    static EDBObject withName(HRESULT code, const wchar_t* text, const std::wstring& name);
};

} // namespace dbo

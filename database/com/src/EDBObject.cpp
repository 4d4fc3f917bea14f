/*
 * Builds the exceptions that the mutable database object throws: the factories pair a fixed code
 * with a fixed text, and withName appends the name that was not found.
 */
#include "EDBObject.h"

namespace dbo {

namespace {

// These codes have the failure bit set and lie in FACILITY_ITF, whose meanings are defined per
// interface.
constexpr HRESULT kPropertyNotFound = static_cast<HRESULT>(0x80045623);
constexpr HRESULT kReferenceNotFound = static_cast<HRESULT>(0x80045F01);
constexpr HRESULT kCollectionNotFound = static_cast<HRESULT>(0x80045F00);
constexpr HRESULT kMethodNotImplemented = static_cast<HRESULT>(0x80045645);

constexpr size_t kMaximumNameLength = 2047;

} // namespace

// A missing property "Speed" gives "Property not foundSpeed"; that text can reach 18 + 2047 = 2065
// characters.
EDBObject EDBObject::withName(HRESULT code, const wchar_t* text, const std::wstring& name)
{
    return EDBObject(code, (text + name.substr(0, kMaximumNameLength)).c_str());
}

EDBObject EDBObject::propertyNotFound(const std::wstring& name)
{
    return withName(kPropertyNotFound, L"Property not found", name);
}

EDBObject EDBObject::referenceNotFound(const std::wstring& name)
{
    return withName(kReferenceNotFound, L"Reference not found", name);
}

EDBObject EDBObject::collectionNotFound(const std::wstring& name)
{
    return withName(kCollectionNotFound, L"Collection not found", name);
}

EDBObject EDBObject::methodNotImplemented()
{
    return EDBObject(kMethodNotImplemented, L"Method not implemented");
}

} // namespace dbo

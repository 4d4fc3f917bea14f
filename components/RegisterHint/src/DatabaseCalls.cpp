/*
 * Wraps the COM calls on database objects so that callers receive C++ values and see failures as
 * _com_error exceptions. Each call's object goes through require and its HRESULT through check
 * before any result is used. Returned strings, references and arrays pass at once to owning
 * holders, which release them on every way out.
 */
#include "DatabaseCalls.h"

#include <kcl/VariantArray.h>

#include <memory>

namespace RegisterHint {

namespace {

IKV_DatabaseObject* require(const IKV_DatabaseObjectPtr& object)
{
    if (!object)
        _com_issue_error(E_POINTER);
    return object.GetInterfacePtr();
}

// Only failure codes throw; S_FALSE passes as success. The object is handed over so that the error
// can carry the error information it supplies.
void check(HRESULT hr, IKV_DatabaseObject* object)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, object, IID_IKV_DatabaseObject);
}

} // namespace

bool hasProperty(const IKV_DatabaseObjectPtr& object, const wchar_t* name)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    check(require(object)->HasProperty(_bstr_t(name), &present), object);
    return present != VARIANT_FALSE;
}

std::string property(const IKV_DatabaseObjectPtr& object, const wchar_t* name)
{
    BSTR value = nullptr;
    check(require(object)->GetProperty(_bstr_t(name), &value), object);
    // False takes over the returned string without copying it, so it is freed here.
    const _bstr_t text(value, false);
    // A null string also has length 0, which keeps std::string from being built from a null
    // pointer.
    return text.length() ? std::string(static_cast<const char*>(text)) : std::string();
}

std::string propertyOrEmpty(const IKV_DatabaseObjectPtr& object, const wchar_t* name)
{
    return hasProperty(object, name) ? property(object, name) : std::string();
}

IKV_DatabaseObjectPtr referencedOrNull(const IKV_DatabaseObjectPtr& object, const wchar_t* name)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    check(require(object)->HasReference(_bstr_t(name), &present), object);
    if (present == VARIANT_FALSE)
        return {};
    IKV_DatabaseObject* referenced = nullptr;
    check(object->GetReferencedObject(_bstr_t(name), &referenced), object);
    // False adopts the reference the call already counted; adding another would leak the object.
    return IKV_DatabaseObjectPtr(referenced, false);
}

bool hasCollection(const IKV_DatabaseObjectPtr& object, const wchar_t* name)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    check(require(object)->HasCollection(_bstr_t(name), &present), object);
    return present != VARIANT_FALSE;
}

std::vector<IKV_DatabaseObjectPtr> collectionObjects(const IKV_DatabaseObjectPtr& object, const wchar_t* name)
{
    SAFEARRAY* members = nullptr;
    check(require(object)->GetCollectionObjects(_bstr_t(name), &members), object);
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(members);
    std::vector<IKV_DatabaseObjectPtr> objects;
    if (!members)
        return objects;
    const kcl::detail::VariantArrayReader reader(members);
    for (long i = 0; i < reader.count(); ++i) {
        const VARIANT& member = reader.at(i);
        IUnknown* unknown = (V_VT(&member) == VT_UNKNOWN || V_VT(&member) == VT_DISPATCH) ? V_UNKNOWN(&member) : nullptr;
        // An element that holds no object still adds a null pointer, so positions match the array:
        // object, empty, object gives three entries with the middle one null.
        objects.emplace_back(unknown ? IKV_DatabaseObjectPtr(unknown) : IKV_DatabaseObjectPtr());
    }
    return objects;
}

} // namespace RegisterHint

/*
 * Wraps the object model's COM calls so that callers get strings, bools, vectors and smart
 * pointers, and a thrown _com_error in place of a failing HRESULT. A call on a database object
 * first passes the object through require and then the result through check, so a null object ends
 * as E_POINTER before the interface is used. The usual path starts at database(), goes through
 * objectOf from a uid to an object, and from there to properties, collections and references.
 */
#include "RegisterSheet/DatabaseCalls.h"

#include <KavrelUtil/ObjectModel.h>
#include <kcl/VariantArray.h>

#include <memory>

namespace RegisterSheet::db {
namespace {

// The object and interface go along so that the thrown _com_error can carry the object's own error
// information. Success codes other than S_OK pass.
void check(HRESULT hr, IUnknown* object, const IID& interfaceId)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, object, interfaceId);
}

// The returned pointer is borrowed: the caller's smart pointer keeps the reference, so the result
// must not be released or outlive it.
IKV_DatabaseObject* require(const IKV_DatabaseObjectPtr& object)
{
    if (!object)
        _com_issue_error(E_POINTER);
    return object.GetInterfacePtr();
}

bool isTrue(VARIANT_BOOL value)
{
    // VARIANT_TRUE is -1, not 1, so the test is against VARIANT_FALSE.
    return value != VARIANT_FALSE;
}

} // namespace

std::string ansi(const _bstr_t& text)
{
    // A null _bstr_t converts to a null char pointer, which std::string must not be built from, so
    // empty text takes the other branch.
    const char* bytes = text.length() ? static_cast<const char*>(text) : nullptr;
    return bytes ? std::string(bytes) : std::string();
}

bool hasProperty(const IKV_DatabaseObjectPtr& object, const _bstr_t& name)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    check(require(object)->HasProperty(name, &present), object, IID_IKV_DatabaseObject);
    return isTrue(present);
}

_bstr_t property(const IKV_DatabaseObjectPtr& object, const _bstr_t& name)
{
    BSTR value = nullptr;
    check(require(object)->GetProperty(name, &value), object, IID_IKV_DatabaseObject);
    // False attaches the BSTR without copying it, so the _bstr_t frees the string the call handed
    // over.
    return _bstr_t(value, false);
}

bool hasCollection(const IKV_DatabaseObjectPtr& object, const _bstr_t& name)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    check(require(object)->HasCollection(name, &present), object, IID_IKV_DatabaseObject);
    return isTrue(present);
}

std::vector<IKV_DatabaseObjectPtr> collectionObjects(const IKV_DatabaseObjectPtr& object, const _bstr_t& name)
{
    SAFEARRAY* array = nullptr;
    check(require(object)->GetCollectionObjects(name, &array), object, IID_IKV_DatabaseObject);
    // Takes ownership before the reader is built, so the array is destroyed even when a later step
    // throws.
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(array);
    const kcl::detail::VariantArrayReader reader(array);
    std::vector<IKV_DatabaseObjectPtr> objects;
    for (long i = 0; i < reader.count(); ++i) {
        const VARIANT& element = reader.at(i);
        IKV_DatabaseObjectPtr member;
        // IDispatch derives from IUnknown, so V_UNKNOWN reads the pointer of either variant type.
        // QueryInterface adds the reference that member then owns.
        if ((V_VT(&element) == VT_DISPATCH || V_VT(&element) == VT_UNKNOWN) && V_UNKNOWN(&element))
            V_UNKNOWN(&element)->QueryInterface(IID_IKV_DatabaseObject, reinterpret_cast<void**>(&member));
        // An element of another type, a null one or one without the interface fails the whole
        // call; the result has no gaps.
        if (!member)
            _com_issue_error(E_POINTER);
        objects.push_back(member);
    }
    return objects;
}

IKV_DatabaseObjectPtr referencedObject(const IKV_DatabaseObjectPtr& object, const _bstr_t& name)
{
    IKV_DatabaseObjectPtr target;
    check(require(object)->GetReferencedObject(name, &target), object, IID_IKV_DatabaseObject);
    // Turns a call that succeeds but yields no object into E_POINTER, so callers need not test the
    // result.
    require(target);
    return target;
}

_bstr_t uidOf(const IKV_DatabaseObjectPtr& object)
{
    BSTR uid = nullptr;
    check(require(object)->get_Uid(&uid), object, IID_IKV_DatabaseObject);
    return _bstr_t(uid, false);
}

IKV_DatabasePtr database()
{
    IKV_DatabasePtr found = KavrelUtil::GetDatabaseManager();
    if (!found)
        _com_issue_error(E_POINTER);
    return found;
}

IKV_DatabaseObjectPtr objectOf(const IKV_DatabasePtr& database, const _bstr_t& uid)
{
    // importXml6 relies on this check: it may pass a null database and expects an exception for
    // it.
    if (!database)
        _com_issue_error(E_POINTER);
    IKV_DatabaseObjectPtr object;
    check(database->GetObject(uid, &object), database, IID_IKV_Database);
    require(object);
    return object;
}

} // namespace RegisterSheet::db

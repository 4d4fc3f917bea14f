/*
 * Keeps a database object that callers fill in step by step: a uid, properties, references and
 * named collections of other objects. The interface methods run their bodies through locked, which
 * takes the object's lock and reports failures under the interface the method belongs to. Readers
 * look names up in the maps and throw an EDBObject when a requested property, reference or
 * collection is absent. References and members are held as objects, so their uids are asked for
 * anew in each call that returns uids.
 */
#include "MutableDatabaseObjectImp.h"

#include "ComErrorReporting.h"
#include "EDBObject.h"
#include "Texts.h"
#include "VariantArrays.h"

namespace dbo {

namespace {

// The uid that a held object answers; a held null object fails the whole call.
std::wstring uidOf(IKV_DatabaseObject* object)
{
    if (!object)
        _com_issue_error(E_POINTER);
    BSTR uid = nullptr;
    const HRESULT hr = object->get_Uid(&uid);
    // The text is copied and the BSTR freed before the result is tested, so the failure path does
    // not leak it.
    const std::wstring text = wide(uid);
    SysFreeString(uid);
    // Passing the object along lets the raised error carry the error information that the object
    // itself has set.
    if (FAILED(hr))
        _com_issue_errorex(hr, object, IID_IKV_DatabaseObject);
    return text;
}

// The names come in the map's own iteration order, not in the order in which the entries were
// added.
template <class Map>
std::vector<std::wstring> namesOf(const Map& map)
{
    std::vector<std::wstring> names;
    for (const auto& entry : map)
        names.push_back(entry.first);
    return names;
}

} // namespace

// The lock is taken before comCall and released after it, so the body sees the maps unchanged by
// other threads. It also stays held while uidOf calls into held objects.
template <class Body>
HRESULT MutableDatabaseObjectImp::locked(const IID& iid, Body&& body) noexcept
{
    ObjectLock lock(this);
    return comCall(iid, std::forward<Body>(body));
}

// The returned reference points into the map, so it may be used only while the caller still holds
// the lock.
const MutableDatabaseObjectImp::Object& MutableDatabaseObjectImp::reference(const std::wstring& name) const
{
    const auto found = m_references.find(name);
    if (found == m_references.end())
        throw EDBObject::referenceNotFound(name);
    return found->second;
}

const std::vector<MutableDatabaseObjectImp::Object>& MutableDatabaseObjectImp::collection(const std::wstring& name) const
{
    const auto found = m_collections.find(name);
    if (found == m_collections.end())
        throw EDBObject::collectionNotFound(name);
    return found->second;
}

// IKV_MutableDatabaseObject

STDMETHODIMP MutableDatabaseObjectImp::SetUid(BSTR uid)
{
    return locked(IID_IKV_MutableDatabaseObject, [&] { m_uid = wide(uid); });
}

// Setting a name a second time replaces its value.
STDMETHODIMP MutableDatabaseObjectImp::SetProperty(BSTR name, BSTR value)
{
    return locked(IID_IKV_MutableDatabaseObject, [&] { m_properties[wide(name)] = wide(value); });
}

// A null object is stored like any other: HasReference then answers true, while GetReference and
// GetReferences fail in uidOf.
STDMETHODIMP MutableDatabaseObjectImp::SetReference(BSTR name, IKV_DatabaseObject* object)
{
    return locked(IID_IKV_MutableDatabaseObject, [&] { m_references[wide(name)] = object; });
}

// The bare index expression does the work: it creates an empty collection under a new name and
// leaves an existing one with its members.
STDMETHODIMP MutableDatabaseObjectImp::AddCollection(BSTR name)
{
    return locked(IID_IKV_MutableDatabaseObject, [&] { m_collections[wide(name)]; });
}

// The collection is created if the name is new, so AddCollection is needed only for one that may
// stay empty. The same object can be added twice and is then listed twice.
STDMETHODIMP MutableDatabaseObjectImp::AddToCollection(BSTR name, IKV_DatabaseObject* object)
{
    return locked(IID_IKV_MutableDatabaseObject, [&] { m_collections[wide(name)].emplace_back(object); });
}

// IKV_DatabaseObject

STDMETHODIMP MutableDatabaseObjectImp::get_Uid(BSTR* uid)
{
    return locked(IID_IKV_DatabaseObject, [&] {
        requireResult(uid);
        *uid = newText(m_uid);
    });
}

STDMETHODIMP MutableDatabaseObjectImp::GetProperty(BSTR name, BSTR* value)
{
    return locked(IID_IKV_DatabaseObject, [&] {
        requireResult(value);
        const auto found = m_properties.find(wide(name));
        // An absent name is a failure here, whereas the read-only objects answer it with an empty
        // text.
        if (found == m_properties.end())
            throw EDBObject::propertyNotFound(wide(name));
        *value = newText(found->second);
    });
}

STDMETHODIMP MutableDatabaseObjectImp::GetProperties(SAFEARRAY** pairs)
{
    return locked(IID_IKV_DatabaseObject, [&] {
        requireResult(pairs);
        std::vector<std::wstring> texts;
        for (const auto& [name, value] : m_properties) {
            texts.push_back(name);
            texts.push_back(value);
        }
        *pairs = textArray(texts);
    });
}

STDMETHODIMP MutableDatabaseObjectImp::HasProperty(BSTR name, VARIANT_BOOL* present)
{
    return locked(IID_IKV_DatabaseObject, [&] {
        requireResult(present);
        *present = variantBool(m_properties.count(wide(name)) != 0);
    });
}

STDMETHODIMP MutableDatabaseObjectImp::GetReference(BSTR name, BSTR* uid)
{
    return locked(IID_IKV_DatabaseObject, [&] {
        requireResult(uid);
        *uid = newText(uidOf(reference(wide(name))));
    });
}

STDMETHODIMP MutableDatabaseObjectImp::GetReferencedObject(BSTR name, IKV_DatabaseObject** object)
{
    return locked(IID_IKV_DatabaseObject, [&] {
        requireResult(object);
        // Copying the smart pointer adds a reference, and Detach hands that one to the caller
        // while the map keeps its own. A stored null comes back as null with success.
        Object held = reference(wide(name));
        *object = held.Detach();
    });
}

STDMETHODIMP MutableDatabaseObjectImp::GetReferences(SAFEARRAY** pairs)
{
    return locked(IID_IKV_DatabaseObject, [&] {
        requireResult(pairs);
        std::vector<std::wstring> texts;
        for (const auto& [name, object] : m_references) {
            texts.push_back(name);
            texts.push_back(uidOf(object));
        }
        *pairs = textArray(texts);
    });
}

STDMETHODIMP MutableDatabaseObjectImp::HasReference(BSTR name, VARIANT_BOOL* present)
{
    return locked(IID_IKV_DatabaseObject, [&] {
        requireResult(present);
        *present = variantBool(m_references.count(wide(name)) != 0);
    });
}

STDMETHODIMP MutableDatabaseObjectImp::GetCollection(BSTR name, SAFEARRAY** uids)
{
    return locked(IID_IKV_DatabaseObject, [&] {
        requireResult(uids);
        std::vector<std::wstring> texts;
        // One member that cannot give its uid fails the whole call, so no shortened list is
        // returned.
        for (const Object& member : collection(wide(name)))
            texts.push_back(uidOf(member));
        *uids = textArray(texts);
    });
}

STDMETHODIMP MutableDatabaseObjectImp::GetCollectionObjects(BSTR name, SAFEARRAY** objects)
{
    return locked(IID_IKV_DatabaseObject, [&] {
        requireResult(objects);
        // Bare pointers are enough here: the collection keeps its members alive, and the lock
        // keeps the collection unchanged until the array is built.
        std::vector<IDispatch*> members;
        for (const Object& member : collection(wide(name)))
            members.push_back(member);
        *objects = dispatchArray(members);
    });
}

STDMETHODIMP MutableDatabaseObjectImp::GetCollectionNames(SAFEARRAY** names)
{
    return locked(IID_IKV_DatabaseObject, [&] {
        requireResult(names);
        *names = textArray(namesOf(m_collections));
    });
}

STDMETHODIMP MutableDatabaseObjectImp::HasCollection(BSTR name, VARIANT_BOOL* present)
{
    return locked(IID_IKV_DatabaseObject, [&] {
        requireResult(present);
        *present = variantBool(m_collections.count(wide(name)) != 0);
    });
}

// Fails for whatever arguments it is given, without looking at the result pointer.
STDMETHODIMP MutableDatabaseObjectImp::GetConnectorFeatures(BSTR, BSTR, SAFEARRAY**)
{
    return locked(IID_IKV_DatabaseObject, [] { throw EDBObject::methodNotImplemented(); });
}

} // namespace dbo

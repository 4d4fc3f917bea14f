/*
 * Answers calls on a database object that arrived from another process. unmarshal reads a packet,
 * decodes it into texts and has create move them into a new copy; uids, names and values are then
 * answered from those texts alone. Where a call must hand out objects, databaseOf first makes sure
 * that this process maps the same database, and recordOf turns uid texts into records for
 * DatabaseObjectImp. The texts are set once, before the copy is handed out, so the readers need no
 * lock.
 */
#include "DatabaseObjectCopyImp.h"

#include "ComErrorReporting.h"
#include "DatabaseObjectImp.h"
#include "ProcessDatabase.h"
#include "RecordPacket.h"
#include "Texts.h"
#include "VariantArrays.h"
#include "vod/VodError.h"

#include <mutex>

namespace dbo {

namespace {

// Flattens the pairs to name, value, name, value. A null value becomes an empty text so that the
// positions stay in step: (a, 1) and (b, null) give the four elements a, 1, b and an empty text.
SAFEARRAY* pairArray(const std::vector<std::pair<const std::string*, const std::string*>>& pairs)
{
    std::vector<const char*> texts;
    texts.reserve(pairs.size() * 2);
    for (const auto& [name, value] : pairs) {
        texts.push_back(name->c_str());
        texts.push_back(value ? value->c_str() : "");
    }
    return textArray(texts);
}

// The text a mapping's look-up sees of a caller's name: up to its first NUL.
std::string lookupName(BSTR name)
{
    return ansi(name).c_str();
}

// This process's database object of a uid, found as the mapped objects find their targets.
vod::Record recordOf(const uint8_t* base, const std::string& uid)
{
    // The uid text is first looked up as a string of this mapping, and what that yields is the key
    // for the object.
    return vod::object_of_uid(base, vod::find_string(base, uid.c_str()));
}

// This process's mapping, where the copy's uids name the objects they named where it came from;
// a process that maps another database fails the call rather than answer with other objects.
const uint8_t* databaseOf(const RecordTexts& texts)
{
    const uint8_t* base = getDatabase();
    // Comparing digests rather than addresses lets two processes that map the same database at
    // different places pass.
    if (getDatabaseDigest() != texts.databaseDigest)
        throw vod::Error("the chip database of this process is not the one the object came from");
    return base;
}

// Runs a method's body in comCall under the CLSID that DatabaseObjectImp::read also passes, so
// that a copy reports its failures as the mapped object does.
template <class Body>
HRESULT answer(Body&& body) noexcept
{
    return comCall(CLSID_DatabaseObject, body);
}

} // namespace

ATL::CComPtr<IKV_DatabaseObject> DatabaseObjectCopyImp::create(RecordTexts texts)
{
    ATL::CComObject<DatabaseObjectCopyImp>* object = nullptr;
    _com_util::CheckError(ATL::CComObject<DatabaseObjectCopyImp>::CreateInstance(&object));
    // CreateInstance returns an object with a reference count of zero. Taking the first reference
    // here frees the object if a later step throws.
    ATL::CComPtr<IKV_DatabaseObject> held(object);
    object->m_texts = std::move(texts);
    return held;
}

STDMETHODIMP DatabaseObjectCopyImp::get_Uid(BSTR* uid)
{
    return answer([&] {
        requireResult(uid);
        *uid = newText(m_texts.uid.c_str());
    });
}

// A property that is not found is answered with success and an empty text, whereas the mutable
// object fails. HasProperty makes the same look-up and tells whether it found anything.
STDMETHODIMP DatabaseObjectCopyImp::GetProperty(BSTR name, BSTR* value)
{
    return answer([&] {
        requireResult(value);
        const std::string* found = m_texts.propertyValue(lookupName(name));
        *value = newText(found ? found->c_str() : "");
    });
}

STDMETHODIMP DatabaseObjectCopyImp::GetProperties(SAFEARRAY** pairs)
{
    return answer([&] {
        requireResult(pairs);
        std::vector<std::pair<const std::string*, const std::string*>> texts;
        // A property without a value is still listed, with an empty text in the value's place.
        for (const RecordTexts::Property& property : m_texts.properties)
            texts.emplace_back(&property.fullName, property.value ? &*property.value : nullptr);
        *pairs = pairArray(texts);
    });
}

STDMETHODIMP DatabaseObjectCopyImp::HasProperty(BSTR name, VARIANT_BOOL* present)
{
    return answer([&] {
        requireResult(present);
        *present = variantBool(m_texts.propertyValue(lookupName(name)) != nullptr);
    });
}

STDMETHODIMP DatabaseObjectCopyImp::GetReference(BSTR name, BSTR* uid)
{
    return answer([&] {
        requireResult(uid);
        *uid = newText(m_texts.reference(lookupName(name)).target.c_str());
    });
}

// The target's uid comes from the texts, but the object is made from this process's record, so the
// caller gets a mapped object and not another copy. Detach passes the reference on to the caller.
STDMETHODIMP DatabaseObjectCopyImp::GetReferencedObject(BSTR name, IKV_DatabaseObject** object)
{
    return answer([&] {
        requireResult(object);
        const std::string& target = m_texts.reference(lookupName(name)).target;
        *object = DatabaseObjectImp::create(recordOf(databaseOf(m_texts), target)).Detach();
    });
}

STDMETHODIMP DatabaseObjectCopyImp::GetReferences(SAFEARRAY** pairs)
{
    return answer([&] {
        requireResult(pairs);
        std::vector<std::pair<const std::string*, const std::string*>> texts;
        for (const RecordTexts::Reference& reference : m_texts.references)
            texts.emplace_back(&reference.name, &reference.target);
        *pairs = pairArray(texts);
    });
}

STDMETHODIMP DatabaseObjectCopyImp::HasReference(BSTR name, VARIANT_BOOL* present)
{
    return answer([&] {
        requireResult(present);
        *present = variantBool(m_texts.hasReference(lookupName(name)));
    });
}

STDMETHODIMP DatabaseObjectCopyImp::GetCollection(BSTR name, SAFEARRAY** uids)
{
    return answer([&] {
        requireResult(uids);
        std::vector<const char*> texts;
        for (const std::string& member : m_texts.collection(lookupName(name)).members)
            texts.push_back(member.c_str());
        *uids = textArray(texts);
    });
}

STDMETHODIMP DatabaseObjectCopyImp::GetCollectionObjects(BSTR name, SAFEARRAY** objects)
{
    return answer([&] {
        requireResult(objects);
        const RecordTexts::Collection& collection = m_texts.collection(lookupName(name));
        const uint8_t* base = databaseOf(m_texts);
        std::vector<vod::Record> records;
        records.reserve(collection.members.size());
        for (const std::string& member : collection.members)
            records.push_back(recordOf(base, member));
        *objects = DatabaseObjectImp::createArray(records);
    });
}

STDMETHODIMP DatabaseObjectCopyImp::GetCollectionNames(SAFEARRAY** names)
{
    return answer([&] {
        requireResult(names);
        std::vector<const char*> texts;
        for (const RecordTexts::Collection& collection : m_texts.collections)
            texts.push_back(collection.name.c_str());
        *names = textArray(texts);
    });
}

STDMETHODIMP DatabaseObjectCopyImp::HasCollection(BSTR name, VARIANT_BOOL* present)
{
    return answer([&] {
        requireResult(present);
        *present = variantBool(m_texts.hasCollection(lookupName(name)));
    });
}

// The search runs on the mapped record of the copy's own uid, after the digest check, and not on
// the texts.
STDMETHODIMP DatabaseObjectCopyImp::GetConnectorFeatures(BSTR collection, BSTR connectorName, SAFEARRAY** features)
{
    return answer([&] {
        requireResult(features);
        const uint8_t* base = databaseOf(m_texts);
        *features = DatabaseObjectImp::createArray(vod::get_connector_features(
            base, recordOf(base, m_texts.uid), ansi(collection).c_str(), ansi(connectorName).c_str()));
    });
}

namespace {

// COM creates an unmarshaller for every copy that arrives; the class object registered in the
// apartment spares each creation the registry's look-ups (a quarter of the time under Wine). A
// class object that cannot be registered leaves the creations to the registry.
void registerClassObjectOnce() noexcept
{
    static std::once_flag once;
    // A failed attempt is not repeated: the lambda returns normally whatever COM answers, and
    // call_once then counts it as done.
    std::call_once(once, [] {
        ATL::CComPtr<IClassFactory> factory;
        DWORD cookie = 0;
        if (SUCCEEDED(CoGetClassObject(CLSID_DatabaseObjectCopy, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                       reinterpret_cast<void**>(&factory))))
            CoRegisterClassObject(CLSID_DatabaseObjectCopy, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    });
}

} // namespace

// The result is set to null before the stream is checked or read, so a failure there leaves no
// stale pointer with the caller.
HRESULT DatabaseObjectUnmarshalImp::unmarshal(IStream* stream, REFIID iid, void** object) noexcept
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!stream)
        return E_INVALIDARG;
    registerClassObjectOnce();
    try {
        const std::vector<uint8_t> packet = readPacket(stream);
        // The temporary smart pointer holds the copy until the statement ends, and QueryInterface
        // adds the caller's own reference. If the copy lacks the iid, no reference is added and
        // the copy is destroyed here.
        return DatabaseObjectCopyImp::create(decodeRecordPacket(packet.data(), packet.size()))->QueryInterface(iid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// The packet carries values and no reference to the sender's object, so there is nothing to give
// back; it is only read off the stream.
STDMETHODIMP DatabaseObjectUnmarshalImp::ReleaseMarshalData(IStream* stream)
{
    if (!stream)
        return E_INVALIDARG;
    try {
        readPacket(stream);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace dbo

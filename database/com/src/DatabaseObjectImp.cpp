/*
 * Answers calls on a database object straight from its record in the process's mapped database.
 * The interface methods go through read, which fetches the mapping's base and turns the outcome
 * into an HRESULT; their bodies pass the base and m_record to the vod functions and convert the
 * results into COM texts or arrays. create and createArray wrap further records in new objects,
 * also for DatabaseObjectCopyImp. A record's address is only good while the mapping stays in
 * place.
 */
#include "DatabaseObjectImp.h"

#include "ComErrorReporting.h"
#include "ProcessDatabase.h"
#include "Texts.h"
#include "VariantArrays.h"

#include <stdexcept>

namespace dbo {

namespace {

// Name, value, name, value ... as texts.
SAFEARRAY* pairArray(const std::vector<vod::TextPair>& pairs)
{
    // A null value becomes an empty text, so names stay at even positions and values at odd ones:
    // the second pair fills elements 2 and 3.
    std::vector<const char*> texts;
    texts.reserve(pairs.size() * 2);
    for (const vod::TextPair& pair : pairs) {
        texts.push_back(pair.first);
        texts.push_back(pair.second ? pair.second : "");
    }
    return textArray(texts);
}

} // namespace

ATL::CComPtr<IKV_DatabaseObject> DatabaseObjectImp::create(vod::Record record)
{
    ATL::CComObject<DatabaseObjectImp>* object = nullptr;
    _com_util::CheckError(ATL::CComObject<DatabaseObjectImp>::CreateInstance(&object));
    // The record is set before the object is handed out and none of the methods here writes it
    // afterwards, which is what lets them read it without a lock.
    object->m_record = record;
    return ATL::CComPtr<IKV_DatabaseObject>(object);
}

SAFEARRAY* DatabaseObjectImp::createArray(const std::vector<vod::Record>& records)
{
    // This vector owns the new objects while their bare pointers go to dispatchArray. The finished
    // array needs references of its own, because these are released on return.
    std::vector<ATL::CComPtr<IKV_DatabaseObject>> objects;
    std::vector<IDispatch*> elements;
    objects.reserve(records.size());
    for (vod::Record record : records) {
        objects.push_back(create(record));
        elements.push_back(objects.back());
    }
    return dispatchArray(elements);
}

RecordTexts DatabaseObjectImp::recordTexts() const
{
    // The digest travels with the texts so that the receiving side can compare it with its own
    // database before it resolves any uid there.
    RecordTexts texts = RecordTexts::of(getDatabase(), m_record);
    texts.databaseDigest = getDatabaseDigest();
    return texts;
}

template <class Read>
HRESULT DatabaseObjectImp::read(Read&& body) noexcept
{
    // getDatabase is called inside the body given to comCall, so an exception from it is handled
    // like one from the read itself.
    return comCall(CLSID_DatabaseObject, [&] { body(getDatabase()); });
}

STDMETHODIMP DatabaseObjectImp::get_Uid(BSTR* uid)
{
    return read([&](const uint8_t* base) {
        requireResult(uid);
        *uid = newText(vod::get_uid(base, m_record));
    });
}

STDMETHODIMP DatabaseObjectImp::GetProperty(BSTR name, BSTR* value)
{
    return read([&](const uint8_t* base) {
        requireResult(value);
        // Null means that the look-up found no value; the caller then gets success and an empty
        // text.
        const char* found = vod::get_property_value(base, m_record, ansi(name).c_str());
        *value = newText(found ? found : "");
    });
}

STDMETHODIMP DatabaseObjectImp::GetProperties(SAFEARRAY** pairs)
{
    return read([&](const uint8_t* base) {
        requireResult(pairs);
        *pairs = pairArray(vod::get_property_pairs(base, m_record));
    });
}

STDMETHODIMP DatabaseObjectImp::HasProperty(BSTR name, VARIANT_BOOL* present)
{
    return read([&](const uint8_t* base) {
        requireResult(present);
        *present = variantBool(vod::has_property(base, m_record, ansi(name).c_str()));
    });
}

STDMETHODIMP DatabaseObjectImp::GetReference(BSTR name, BSTR* uid)
{
    return read([&](const uint8_t* base) {
        requireResult(uid);
        const vod::Record target = vod::get_referenced_object(base, m_record, ansi(name).c_str());
        *uid = newText(vod::get_uid(base, target));
    });
}

// GetReference reads the uid off the target directly; here that uid is looked up once more. The
// copy's recordOf takes the same two steps, so both kinds of object resolve a uid alike.
STDMETHODIMP DatabaseObjectImp::GetReferencedObject(BSTR name, IKV_DatabaseObject** object)
{
    return read([&](const uint8_t* base) {
        requireResult(object);
        const vod::Record target = vod::get_referenced_object(base, m_record, ansi(name).c_str());
        // Found again by its uid text: of two objects with one uid, the later one answers.
        const uint32_t uid = vod::find_string(base, vod::get_uid(base, target));
        *object = create(vod::object_of_uid(base, uid)).Detach();
    });
}

STDMETHODIMP DatabaseObjectImp::GetReferences(SAFEARRAY** pairs)
{
    return read([&](const uint8_t* base) {
        requireResult(pairs);
        *pairs = pairArray(vod::get_reference_pairs(base, m_record));
    });
}

STDMETHODIMP DatabaseObjectImp::HasReference(BSTR name, VARIANT_BOOL* present)
{
    return read([&](const uint8_t* base) {
        requireResult(present);
        *present = variantBool(vod::has_reference(base, m_record, ansi(name).c_str()));
    });
}

STDMETHODIMP DatabaseObjectImp::GetCollection(BSTR name, SAFEARRAY** uids)
{
    return read([&](const uint8_t* base) {
        requireResult(uids);
        *uids = textArray(vod::get_collection_uids(base, m_record, ansi(name).c_str()));
    });
}

STDMETHODIMP DatabaseObjectImp::GetCollectionObjects(BSTR name, SAFEARRAY** objects)
{
    return read([&](const uint8_t* base) {
        requireResult(objects);
        const uint8_t* collection = vod::find_collection(base, m_record, ansi(name).c_str());
        *objects = createArray(vod::get_collection_objects(base, collection));
    });
}

STDMETHODIMP DatabaseObjectImp::GetCollectionNames(SAFEARRAY** names)
{
    return read([&](const uint8_t* base) {
        requireResult(names);
        *names = textArray(vod::get_collection_names(base, m_record));
    });
}

STDMETHODIMP DatabaseObjectImp::HasCollection(BSTR name, VARIANT_BOOL* present)
{
    return read([&](const uint8_t* base) {
        requireResult(present);
        *present = variantBool(vod::has_collection(base, m_record, ansi(name).c_str()));
    });
}

// The converted names are temporaries that last until the whole assignment ends, so their
// character pointers hold during the search.
STDMETHODIMP DatabaseObjectImp::GetConnectorFeatures(BSTR collection, BSTR connectorName, SAFEARRAY** features)
{
    return read([&](const uint8_t* base) {
        requireResult(features);
        *features = createArray(vod::get_connector_features(base, m_record, ansi(collection).c_str(),
                                                            ansi(connectorName).c_str()));
    });
}

} // namespace dbo

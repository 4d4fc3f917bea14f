/*
 * Implements the COM methods of the database class over the compiled database that getDatabase
 * hands out. Methods that do the work run their bodies inside databaseCall, so failures leave as
 * HRESULTs with error information; the others forward to one of these. Uids and filters arrive as
 * BSTRs and SAFEARRAYs and become 8-bit texts for the vod searches, and the records found go back
 * wrapped as DatabaseObjectImp objects.
 */
#include "DatabaseImp.h"

#include "ComErrorReporting.h"
#include "DatabaseObjectImp.h"
#include "ProcessDatabase.h"
#include "Repository.h"
#include "Texts.h"
#include "VariantArrays.h"

#include "vod/TextEncoding.h"
#include "vod/VodFormat.h"

#include <set>
#include <stdexcept>

namespace dbo {

namespace {

template <class Body>
HRESULT databaseCall(Body&& body) noexcept
{
    return comCall(IID_IKV_Database, std::forward<Body>(body));
}

// The uid is first found as a stored text, then resolved to its object. A text the database does
// not hold throws, which comCall turns into E_FAIL with this message.
vod::Record findRecord(BSTR uid)
{
    const std::string text = ansi(uid);
    const uint8_t* base = getDatabase();
    const uint32_t reference = vod::find_string(base, text.c_str());
    if (reference == vod::kNone)
        throw std::runtime_error("invalid object uid");
    return vod::object_of_uid(base, reference);
}

// Pairs of texts: property name, value. A missing filter is an empty one.
vod::TextFilter readFilter(SAFEARRAY* filter)
{
    vod::TextFilter pairs;
    if (!filter)
        return pairs;
    const std::vector<std::wstring> texts = readTexts(filter);
    // An odd count leaves a property name without its value: three texts would make one pair and a
    // stray.
    if (texts.size() % 2)
        throw cmn::Exception();
    for (size_t i = 0; i < texts.size(); i += 2)
        pairs.emplace_back(vod::to_ansi(texts[i]), vod::to_ansi(texts[i + 1]));
    return pairs;
}

std::vector<std::string> readPaths(SAFEARRAY* files)
{
    std::vector<std::string> paths;
    for (const std::wstring& path : readTexts(files))
        paths.push_back(vod::to_ansi(path));
    return paths;
}

// The objects whose uid is in `uids`, in their order.
std::vector<IDispatch*> objectsAmong(const std::vector<ATL::CComPtr<IDispatch>>& objects,
                                     const std::set<std::wstring>& uids)
{
    // These pointers carry no reference of their own, so they are valid only while the caller
    // keeps `objects` alive. Elements without the interface or a readable uid are left out.
    std::vector<IDispatch*> kept;
    for (const ATL::CComPtr<IDispatch>& element : objects) {
        ATL::CComQIPtr<IKV_DatabaseObject> object(element);
        ATL::CComBSTR uid;
        if (object && SUCCEEDED(object->get_Uid(&uid)) && uids.count(wide(uid)))
            kept.push_back(element);
    }
    return kept;
}

} // namespace

STDMETHODIMP DatabaseImp::GetObject(BSTR uid, IKV_DatabaseObject** object)
{
    return databaseCall([&] {
        requireResult(object);
        *object = DatabaseObjectImp::create(findRecord(uid)).Detach();
    });
}

STDMETHODIMP DatabaseImp::FindObjects(SAFEARRAY* filter, SAFEARRAY** objects)
{
    return databaseCall([&] {
        requireResult(objects);
        // An empty filter gives an empty array, not the whole database; FindObjectsAmong therefore
        // also finds nothing without one.
        const vod::TextFilter pairs = readFilter(filter);
        const uint8_t* base = getDatabase();
        *objects = DatabaseObjectImp::createArray(pairs.empty() ? std::vector<vod::Record>()
                                                                : vod::find_objects(base, pairs));
    });
}

STDMETHODIMP DatabaseImp::CheckObject(BSTR uid)
{
    return databaseCall([&] { findRecord(uid); });
}

STDMETHODIMP DatabaseImp::GetObjects(SAFEARRAY* filter, SAFEARRAY** objects)
{
    return FindObjects(filter, objects);
}

STDMETHODIMP DatabaseImp::FindObjectsAmong(SAFEARRAY* uids, SAFEARRAY* filter, SAFEARRAY** objects)
{
    return databaseCall([&] {
        requireResult(objects);
        const std::vector<std::wstring> uidTexts = readTexts(uids);
        // Being a set, it drops duplicate uids; the result follows the order of the search, not
        // that of `uids`.
        const std::set<std::wstring> wanted(uidTexts.begin(), uidTexts.end());

        // GetObjects reports by HRESULT, so its failure is thrown again here for the enclosing
        // databaseCall to report.
        SAFEARRAY* found = nullptr;
        if (FAILED(GetObjects(filter, &found)) || !found)
            throw std::runtime_error("failed to find preloaded objects");
        *objects = dispatchArray(objectsAmong(takeDispatchArray(found), wanted));
    });
}

STDMETHODIMP DatabaseImp::GetObjectByUid(BSTR uid, IKV_DatabaseObject** object)
{
    return GetObject(uid, object);
}

STDMETHODIMP DatabaseImp::InstallDatabases(SAFEARRAY* files)
{
    return databaseCall([&] { installDatabaseFiles(readPaths(files)); });
}

// The second argument is ignored.
STDMETHODIMP DatabaseImp::InstallDatabases2(SAFEARRAY* files, LONG)
{
    return InstallDatabases(files);
}

STDMETHODIMP DatabaseImp::Rebuild()
{
    return databaseCall([] { generateDatabase(); });
}

} // namespace dbo

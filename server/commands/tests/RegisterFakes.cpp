/*
 * Answers register lookups and memory transfers from tables the test fills, and makes and runs
 * commands on a simulated board chip. A test adds features and commands first, then calls run,
 * which joins the transaction, packs the arguments and unpacks the results. What reached the
 * messenger is read back with takeRequests, which remembers how far it has looked. An error set
 * for a memory transfer is used up by one transfer, while the cache's failure flag stays until the
 * test resets it.
 */
#include "RegisterFakes.h"

#include "factory/CreationStrings.h"

#include <kcl/VariantArray.h>

#include <cstdio>
#include <utility>

namespace boardtest {
namespace {

// A null key counts as the empty text. A key without entries gives an empty array, not an error.
SAFEARRAY* objectsOf(const std::multimap<std::wstring, IKV_DatabaseObjectPtr>& table, BSTR key)
{
    std::vector<_variant_t> found;
    const auto [first, last] = table.equal_range(key ? key : L"");
    for (auto it = first; it != last; ++it)
        found.push_back(objectValue(it->second));
    return variantArray(found);
}

} // namespace

// The variant takes a reference of its own and releases it when it is destroyed.
_variant_t objectValue(IKV_DatabaseObject* object)
{
    return _variant_t(static_cast<IDispatch*>(object));
}

HRESULT TableRegisterCache::FinalConstruct()
{
    SetProperty(_bstr_t(L"FeatureType"), _bstr_t(L"RegisterCache"));
    return S_OK;
}

STDMETHODIMP TableRegisterCache::Connect()
{
    setConnected(true);
    return S_OK;
}

STDMETHODIMP TableRegisterCache::Disconnect()
{
    setConnected(false);
    return S_OK;
}

STDMETHODIMP TableRegisterCache::RegisterDatabaseObjectsByName(BSTR name, SAFEARRAY** objects)
{
    *objects = objectsOf(byName, name);
    return S_OK;
}

STDMETHODIMP TableRegisterCache::RegisterDatabaseObjectsByAddress(BSTR address, SAFEARRAY** objects)
{
    // On failure the caller's array pointer is left as it was.
    if (failByAddress)
        return E_FAIL;
    *objects = objectsOf(byAddress, address);
    return S_OK;
}

HRESULT TableMemoryIn::FinalConstruct()
{
    SetProperty(_bstr_t(L"FeatureType"), _bstr_t(L"MemoryIn"));
    return S_OK;
}

STDMETHODIMP TableMemoryIn::Connect()
{
    // A refused connection still returns S_OK, so it shows in the connected state alone.
    if (!connectRefused)
        setConnected(true);
    return S_OK;
}

STDMETHODIMP TableMemoryIn::Disconnect()
{
    setConnected(false);
    return S_OK;
}

STDMETHODIMP TableMemoryIn::Read(IKV_Transaction*, long address, long count, SAFEARRAY** data)
{
    char line[64];
    std::snprintf(line, sizeof line, "r %lx %ld", address, count);
    // Logged before the failure check, so a failed read appears in the log too.
    log.push_back(line);
    // The exchange resets the error, so the next transfer works again.
    if (FAILED(failWith))
        return std::exchange(failWith, S_OK);
    Bytes values;
    for (long i = 0; i < count; ++i)
        values.push_back(bytes[address + i]);
    *data = byteArray(values);
    return S_OK;
}

// Stores and logs the bytes even when it then returns the set error. Bytes ab 01 at 0x10 are
// logged as "w 10 ab 01".
STDMETHODIMP TableMemoryIn::Write(IKV_Transaction*, long address, SAFEARRAY* data)
{
    std::string line = "w " + [&] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%lx", address);
        return std::string(hex);
    }();
    const Bytes values = bytesOf(data);
    for (size_t i = 0; i < values.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", values[i]);
        line += hex;
        bytes[address + static_cast<long>(i)] = values[i];
    }
    log.push_back(line);
    return std::exchange(failWith, S_OK);
}

STDMETHODIMP TableMemoryIn::get_StartMemory(long* address)
{
    *address = 0;
    return S_OK;
}

STDMETHODIMP TableMemoryIn::get_EndMemory(long* address)
{
    *address = 0x7FFFFFFF;
    return S_OK;
}

ATL::CComObject<TableMemoryIn>* RegisterChip::addMemoryIn(bool connect)
{
    IKV_ElectronicComponentFeaturePtr holder;
    ATL::CComObject<TableMemoryIn>* memory = make<TableMemoryIn>(holder);
    // Must be set before add, which connects the feature.
    memory->connectRefused = !connect;
    add(holder, L"memin");
    return memory;
}

IKV_CommandPtr RegisterChip::command(const wchar_t* key, const wchar_t* uid, const wchar_t* name,
                                     std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> more)
{
    const IKV_ElectronicComponentFeaturePtr feature(CKavrel::createByCreationString(_bstr_t(key)));
    // An unknown key gives null and leaves lastAdd unchanged.
    if (!feature)
        return nullptr;
    IKV_PropertiesPtr properties(feature);
    properties->SetProperty(_bstr_t(L"FeatureType"), _bstr_t(L"Command"));
    properties->SetProperty(_bstr_t(L"Name"), _bstr_t(name ? name : key));
    lastAdd = add(feature, uid, more);
    return IKV_CommandPtr(feature);
}

ATL::CComObject<TableRegisterCache>* RegisterChip::addCache()
{
    IKV_ElectronicComponentFeaturePtr holder;
    ATL::CComObject<TableRegisterCache>* cache = make<TableRegisterCache>(holder);
    add(holder, L"cache");
    return cache;
}

HRESULT RegisterChip::run(IKV_Command* command, const std::vector<_variant_t>& arguments, std::vector<_variant_t>* results)
{
    // The command's resource joins the transaction first (a command without one has none to join).
    if (const IKV_ResourcePtr resource = IKV_ResourcePtr(command))
        resource->JoinTransaction(current);
    const Array list(variantArray(arguments));
    SAFEARRAY* out = nullptr;
    const HRESULT hr = command->Execute(current, list.get(), &out);
    // Takes over the result array so that it is freed on failure as well.
    const Array held(out);
    if (results)
        *results = valuesOf(out);
    return hr;
}

std::string RegisterChip::takeRequests()
{
    const std::vector<Bytes> all = messenger->requests();
    std::string text;
    // Starts at the first request not yet reported. Each call moves the mark to the end, so a
    // request is returned once.
    for (size_t i = m_seen; i < all.size(); ++i) {
        if (!text.empty())
            text += "; ";
        for (size_t j = 0; j < all[i].size(); ++j) {
            char hex[4];
            std::snprintf(hex, sizeof hex, j ? " %02x" : "%02x", all[i][j]);
            text += hex;
        }
    }
    m_seen = all.size();
    return text;
}

} // namespace boardtest

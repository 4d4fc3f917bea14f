/*
 * Turns a creation string into a new object: createByCreationString() has lookUp() search the
 * built-in table, then the program's keys, then the test keys, and calls the create function of
 * the first match. The two later tables are globals that hold a pointer and a count, set by the
 * two registration functions. The entries are not copied, so a registered array must outlive the
 * lookups that follow.
 */
#include "CreationStrings.h"

#include "ServerErrors.h"
#include "connectors/ConnectorImp.h"
#include "features/ElectronicComponentImp.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>

#include <atomic>
#include <string_view>

namespace CKavrel {
namespace {

// Each class that gets its creation string adds its line here.
const CreationString kCreationStrings[] = {
    {L"Connector", &createComObject<ConnectorImp>},
    {L"ElectronicComponent", &createComObject<ElectronicComponentImp>},
};

std::atomic<const CreationString*> g_programKeys{nullptr};
std::atomic<std::size_t> g_programKeyCount{0};
std::atomic<const CreationString*> g_testKeys{nullptr};
std::atomic<std::size_t> g_testKeyCount{0};

const CreationString* find(std::span<const CreationString> keys, std::wstring_view wanted)
{
    for (const CreationString& entry : keys)
        if (wanted == entry.key)
            return &entry;
    return nullptr;
}

const CreationString* lookUp(std::wstring_view wanted)
{
    // The first match wins, so a registered key spelled "Connector" cannot replace the built-in
    // one.
    if (const CreationString* entry = find(kCreationStrings, wanted))
        return entry;
    if (const CreationString* entry = find(std::span<const CreationString>(g_programKeys.load(), g_programKeyCount.load()), wanted))
        return entry;
    return find(std::span<const CreationString>(g_testKeys.load(), g_testKeyCount.load()), wanted);
}

} // namespace

void setProgramCreationStrings(std::span<const CreationString> keys)
{
    g_programKeyCount.store(0);
    g_programKeys.store(keys.data());
    g_programKeyCount.store(keys.size());
}

void setTestCreationStrings(std::span<const CreationString> keys)
{
    g_testKeyCount.store(0);
    g_testKeys.store(keys.data());
    g_testKeyCount.store(keys.size());
}

IDispatchPtr createByCreationString(BSTR creationString)
{
    // SysStringLen gives 0 for a null BSTR, and the full length otherwise, so text after an
    // embedded null counts and prevents a match.
    const std::wstring_view text(creationString ? creationString : L"", SysStringLen(creationString));
    const std::wstring shown(text);
    IDispatchPtr result;
    if (const CreationString* entry = lookUp(text)) {
        IUnknownPtr created;
        const HRESULT hr = entry->create(&created);
        if (FAILED(hr) || !created)
            throw kcl::Exception(
                kcl::format(L"Could not create a COM object associated with the following creation string: %s",
                            shown.c_str())
                    .c_str(),
                FAILED(hr) ? hr : E_POINTER);
        // The result is not checked here: an object without IDispatch leaves the pointer null and
        // is reported below like an unknown key.
        created->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&result));
    }
    if (!result) {
        kcl::Log::error(5, kcl::format(L"Unrecognized creation string %s", shown.c_str()).c_str());
        throw EProject(errors::projectUnrecognizedCreationString, L" %s", shown.c_str());
    }
    return result;
}

} // namespace CKavrel

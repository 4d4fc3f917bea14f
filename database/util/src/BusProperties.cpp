/*
 * Turns the text properties of a bus type's description into the numeric limits that fitsOnBus in
 * Connections.cpp checks. The constructor reads the texts first, then converts the two counts with
 * countOf and compares the flag, so a failed read raises _com_error and leaves no half-read object
 * behind.
 */
#include "KavrelUtil/Buses.h"

#include "ComCalls.h"

#include <ztk/variant.h>

namespace KavrelUtil {
namespace {

using detail::check;

constexpr unsigned int kMany = 0x7FFF;
const _bstr_t kManyText(L"many");
const _bstr_t kTrue(L"true");

_bstr_t propertyOf(IKV_DatabaseObject* bus, const wchar_t* name)
{
    BSTR value = nullptr;
    check(bus->GetProperty(_bstr_t(name), &value), bus, IID_IKV_DatabaseObject);
    return detail::adopt(value);
}

bool hasProperty(IKV_DatabaseObject* bus, const wchar_t* name)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    check(bus->HasProperty(_bstr_t(name), &present), bus, IID_IKV_DatabaseObject);
    return present == VARIANT_TRUE;
}

// "many", a decimal count, or 0 for a text that is no unsigned 32-bit number.
unsigned int countOf(const _bstr_t& text)
{
    // The match is case-sensitive: "Many" goes on to the number conversion and ends as 0.
    if (text == kManyText)
        return kMany;
    const char* narrow = text.length() ? static_cast<const char*>(text) : "";
    try {
        return static_cast<unsigned long>(ztk::variant(narrow ? narrow : ""));
    } catch (const ztk::exception&) { // the variant's or its text conversion's refusal
        return 0;
    }
}

} // namespace

BusProperties::BusProperties(IKV_DatabaseObjectPtr bus)
    : many(kMany), masterCount(0), slaveCount(0), masterBehavesLikeSlave(false)
{
    IKV_DatabaseObject* description = detail::require(bus);
    const _bstr_t masters = propertyOf(description, L"MasterCount");
    const _bstr_t slaves = propertyOf(description, L"SlaveCount");
    _bstr_t flag(L"false");
    // The flag is optional and stays "false" when absent. The two counts are read without asking,
    // so an object that fails for a missing property fails the constructor.
    if (hasProperty(description, L"MasterBehavesLikeSlave"))
        flag = propertyOf(description, L"MasterBehavesLikeSlave");
    masterCount = countOf(masters);
    slaveCount = countOf(slaves);
    masterBehavesLikeSlave = flag == kTrue;
}

} // namespace KavrelUtil

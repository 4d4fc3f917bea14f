/*
 * Reads and writes the listing's columns in a settings object, with widths stored one value per
 * column and the order stored apart as one joined text. readColumns collects the names below the
 * headers prefix, sorts them by the stored order and then fetches each width; storeColumns clears
 * that prefix and writes both parts anew. Settings calls go through check, which turns a failed
 * HRESULT into an exception, so the code after a call may rely on its result.
 */
#include "ColumnLayout.h"

#include <kcl/Conversions.h>
#include <kcl/VariantArray.h>

#include <comdef.h>

#include <algorithm>
#include <memory>
#include <sstream>

namespace RegisterTable {

namespace {

void check(HRESULT hr, const IKV_SettingsPtr& settings)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, settings, IID_IKV_Settings);
}

// _com_issue_error throws, so callers can use the returned pointer without a test of their own. It
// is borrowed from the smart pointer and must not be released.
IKV_Settings* require(const IKV_SettingsPtr& settings)
{
    if (!settings)
        _com_issue_error(E_POINTER);
    return settings.GetInterfacePtr();
}

std::string headersPrefix()
{
    return std::string(kHeadersPrefix) + "/";
}

std::string textOf(BSTR value)
{
    // With false the _bstr_t takes over the BSTR and frees it. The length test also covers a null
    // BSTR, whose char pointer would be null and must not reach std::string.
    const _bstr_t text(value, false);
    return text.length() ? std::string(static_cast<const char*>(text)) : std::string();
}

std::vector<std::string> namesWithPrefix(const IKV_SettingsPtr& settings, const std::string& prefix)
{
    SAFEARRAY* found = nullptr;
    check(require(settings)->GetNamesWithPrefix(_bstr_t(prefix.c_str()), &found), settings);
    // Takes ownership before anything can throw, so the array is destroyed on every way out; a
    // null array is simply not destroyed.
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(found);
    std::vector<std::string> names;
    if (!found)
        return names;
    const kcl::detail::VariantArrayReader reader(found);
    for (long i = 0; i < reader.count(); ++i)
        names.push_back(static_cast<const char*>(kcl::detail::toText(reader.at(i))));
    return names;
}

std::string valueOf(const IKV_SettingsPtr& settings, const std::string& name)
{
    BSTR value = nullptr;
    check(require(settings)->GetValue(_bstr_t(name.c_str()), &value), settings);
    return textOf(value);
}

std::vector<std::string> storedOrder(const IKV_SettingsPtr& settings)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    check(require(settings)->HasValue(_bstr_t(kColumnOrderName), &present), settings);
    std::vector<std::string> order;
    if (present == VARIANT_FALSE)
        return order;
    std::istringstream joined(valueOf(settings, kColumnOrderName));
    // "Name|Address" gives two names, and an empty text gives none.
    for (std::string name; std::getline(joined, name, '|');)
        order.push_back(name);
    return order;
}

} // namespace

ColumnHeaders defaultColumns(const std::function<int()>& nextId)
{
    ColumnHeaders headers;
    for (const auto& [name, width] : {std::pair<const char*, int>{"Name", 250}, {"Address", 100}, {"BitSize", 80},
                                      {"Value", 100}})
        headers.emplace_back(new KavrelCtrls::ColumnHeader(name, width, nextId()));
    return headers;
}

ColumnHeaders readColumns(const IKV_SettingsPtr& settings, const std::function<int()>& nextId)
{
    const std::string prefix = headersPrefix();
    std::vector<std::string> names;
    for (const std::string& stored : namesWithPrefix(settings, kHeadersPrefix)) {
        // The settings are asked for the prefix without its slash, so a name such as
        // "DatabaseRegistersViewSetting/HeadersOld" could match too. Only names with the slash and
        // at least one character after it are columns, which also keeps the later substr in range.
        if (stored.size() > prefix.size() && stored.compare(0, prefix.size(), prefix) == 0)
            names.push_back(stored);
    }
    // The stored order first, then what it does not name, in the settings' order.
    const std::vector<std::string> order = storedOrder(settings);
    // A name's rank is its position in the stored order, and a name not found there gets
    // order.size(). With the order "Value|Name", the names Address, Name, Value rank 2, 1, 0 and
    // come out as Value, Name, Address. The sort must be stable, as unlisted names share one rank
    // and keep the settings' order only that way.
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        auto rank = [&](const std::string& name) {
            return std::find(order.begin(), order.end(), name.substr(prefix.size())) - order.begin();
        };
        return rank(a) < rank(b);
    });
    ColumnHeaders headers;
    for (const std::string& name : names) {
        const int width = static_cast<int>(kcl::toUnsigned32(valueOf(settings, name)));
        headers.emplace_back(new KavrelCtrls::ColumnHeader(name.substr(prefix.size()), width, nextId()));
    }
    return headers;
}

void storeColumns(const IKV_SettingsPtr& settings, const ColumnHeaders& headers)
{
    // Removing first drops columns that are no longer among the headers. The order value lies
    // outside this prefix, so it survives the removal and is overwritten at the end.
    check(require(settings)->RemoveValuesWithPrefix(_bstr_t(kHeadersPrefix)), settings);
    std::string order;
    for (const auto& header : headers) {
        const std::string column(header->name.c_str());
        const std::string name = headersPrefix() + column;
        check(settings->SetValue(_bstr_t(name.c_str()), _bstr_t(std::to_string(header->width).c_str())), settings);
        // The separator goes before every name but the first: Name and Address give
        // "Name|Address". Without headers the order is stored as an empty text.
        order += (order.empty() ? "" : "|") + column;
    }
    check(settings->SetValue(_bstr_t(kColumnOrderName), _bstr_t(order.c_str())), settings);
}

} // namespace RegisterTable

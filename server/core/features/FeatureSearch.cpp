/*
 * Searches in two steps: matchingFeatures has each feature's properties score the filter, then
 * preferredFeature ranks the matches by three flags. Both reach the properties through
 * propertiesOf, and a failed call raises an error that ends the search without a partial result.
 * Input order survives the first step and settles ties in the second.
 */
#include "FeatureSearch.h"

#include "ServerErrors.h"

#include <kcl/VariantArray.h>

#include <array>
#include <cwchar>

namespace CKavrel {
namespace {

IKV_PropertiesPtr propertiesOf(const IKV_ElectronicComponentFeaturePtr& feature)
{
    IKV_PropertiesPtr properties;
    if (FAILED(feature->QueryInterface(IID_IKV_Properties, reinterpret_cast<void**>(&properties))) || !properties)
        throw EEC(errors::ecFeatureNoPropertiesInterfaces);
    return properties;
}

double scoreOf(const IKV_PropertiesPtr& properties, SAFEARRAY* filter)
{
    double score = 0.0;
    const HRESULT hr = properties->MatchProperties(filter, &score);
    if (FAILED(hr))
        _com_issue_errorex(hr, properties, IID_IKV_Properties);
    return score;
}

bool isSet(const IKV_PropertiesPtr& properties, const wchar_t* name)
{
    const _bstr_t key(name);
    VARIANT_BOOL has = VARIANT_FALSE;
    HRESULT hr = properties->HasProperty(key, &has);
    if (FAILED(hr))
        _com_issue_errorex(hr, properties, IID_IKV_Properties);
    // An absent property counts as not set, so GetProperty is asked only for one that exists.
    if (has != VARIANT_TRUE)
        return false;
    BSTR value = nullptr;
    if (FAILED(hr = properties->GetProperty(key, &value)))
        _com_issue_errorex(hr, properties, IID_IKV_Properties);
    const _bstr_t text(value, false);
    // The length test keeps a null text away from wcscmp and rejects longer text with an embedded
    // null.
    return text.length() == 4 && std::wcscmp(static_cast<const wchar_t*>(text), L"true") == 0;
}

} // namespace

// m_filter is initialised from m_owned, so m_owned must stay declared first. It is null when the
// caller brings a filter, which the destructor then leaves alone.
FilterOrEmpty::FilterOrEmpty(SAFEARRAY* filter)
    : m_owned(filter ? nullptr : kcl::detail::NewVariantArray(0).release()), m_filter(filter ? filter : m_owned)
{
}

FilterOrEmpty::~FilterOrEmpty()
{
    if (m_owned)
        SafeArrayDestroy(m_owned);
}

FeatureMap::Features matchingFeatures(const FeatureMap::Features& features, SAFEARRAY* filter)
{
    const FilterOrEmpty query(filter);
    FeatureMap::Features matches;
    for (const IKV_ElectronicComponentFeaturePtr& feature : features)
        if (scoreOf(propertiesOf(feature), query.get()) > 0.0)
            matches.push_back(feature);
    return matches;
}

IKV_ElectronicComponentFeaturePtr preferredFeature(const FeatureMap::Features& matches)
{
    constexpr std::array<const wchar_t*, 3> kPreferenceOrder{L"Preferred", L"Verified", L"Connected"};
    std::array<IKV_ElectronicComponentFeaturePtr, 3> firstWith;
    for (const IKV_ElectronicComponentFeaturePtr& feature : matches) {
        const IKV_PropertiesPtr properties = propertiesOf(feature);
        for (size_t i = 0; i < kPreferenceOrder.size(); ++i)
            if (!firstWith[i] && isSet(properties, kPreferenceOrder[i]))
                firstWith[i] = feature;
    }
    // With matches A (Connected), B (Verified) and C (Verified), firstWith holds null, B, A, so B
    // is returned although A came first.
    for (const IKV_ElectronicComponentFeaturePtr& feature : firstWith)
        if (feature)
            return feature;
    return matches.empty() ? nullptr : matches.front();
}

} // namespace CKavrel

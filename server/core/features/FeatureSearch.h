// The searches of an electronic component over its features: which features match a property
// filter, and which one of them a single search returns.
#pragma once

#include "FeatureMap.h"

namespace CKavrel {

// The caller's filter, or an empty one of its own for a null filter.
class FilterOrEmpty {
public:
    explicit FilterOrEmpty(SAFEARRAY* filter);
    ~FilterOrEmpty();
    FilterOrEmpty(const FilterOrEmpty&) = delete;
    FilterOrEmpty& operator=(const FilterOrEmpty&) = delete;
    SAFEARRAY* get() const { return m_filter; }

private:
    SAFEARRAY* m_owned;
    SAFEARRAY* m_filter;
};

// The features whose IKV_Properties::MatchProperties score for the filter (a null filter is
// an empty one) is above 0, in the given order. EEC "Feature does not support properties
// interfaces" for a feature without IKV_Properties, whether or not it would match.
FeatureMap::Features matchingFeatures(const FeatureMap::Features& features, SAFEARRAY* filter);

// The first match whose "Preferred" is "true", else the first whose "Verified" is, else the
// first whose "Connected" is, else the first match; null when there is none. Only the exact
// text "true" counts.
IKV_ElectronicComponentFeaturePtr preferredFeature(const FeatureMap::Features& matches);

} // namespace CKavrel

/*
 * Keeps features in a vector where insertion, lookup and removal share one linear search by uid,
 * which keeps uids unique.
 */
#include "FeatureMap.h"

#include <algorithm>

namespace CKavrel {

std::vector<FeatureMap::Entry>::const_iterator FeatureMap::position(BSTR uid) const
{
    const kcl::SharedString key(uid);
    return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.uid == key; });
}

bool FeatureMap::insert(BSTR uid, const IKV_ElectronicComponentFeaturePtr& feature)
{
    if (position(uid) != m_entries.end())
        return false;
    m_entries.push_back({kcl::SharedString(uid), feature});
    return true;
}

IKV_ElectronicComponentFeaturePtr FeatureMap::find(BSTR uid) const
{
    const auto found = position(uid);
    return found == m_entries.end() ? nullptr : found->feature;
}

void FeatureMap::erase(BSTR uid)
{
    // An unknown uid leaves the list as it is.
    const auto found = position(uid);
    if (found != m_entries.end())
        m_entries.erase(found);
}

FeatureMap::Features FeatureMap::features() const
{
    // The copy holds its own references, so a caller can go on walking it while the map changes.
    Features list;
    list.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        list.push_back(entry.feature);
    return list;
}

} // namespace CKavrel

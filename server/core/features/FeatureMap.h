// The features of an electronic component keyed by uid (exact text, interned). Features are
// kept in the order they were added, so every walk over them (lists, the first match of a
// search, disposal) sees one order that does not depend on where the uids lie in memory.
// Not locked: the component serialises access.
#pragma once

#include "ServerPointers.h"

#include <kcl/StringPool.h>

#include <vector>

namespace CKavrel {

class FeatureMap {
public:
    using Features = std::vector<IKV_ElectronicComponentFeaturePtr>;

    // False, and nothing changes, when the uid is already there.
    bool insert(BSTR uid, const IKV_ElectronicComponentFeaturePtr& feature);
    // Null when the uid is not there.
    IKV_ElectronicComponentFeaturePtr find(BSTR uid) const;
    void erase(BSTR uid);
    void clear() { m_entries.clear(); }
    size_t size() const { return m_entries.size(); }

    Features features() const;
    template <class Visit>
    void forEach(Visit&& visit) const
    {
        for (const Entry& entry : m_entries)
            visit(entry.uid.text(), entry.feature);
    }

private:
    struct Entry {
        kcl::SharedString uid;
        IKV_ElectronicComponentFeaturePtr feature;
    };
    std::vector<Entry>::const_iterator position(BSTR uid) const;

    std::vector<Entry> m_entries;
};

} // namespace CKavrel

#pragma once

#include <map>
#include <utility>

#include "zfw/ctrl/String.h"
#include "ztk/ref_obj.h"

namespace Zfw::Ctrl {

class TextCache;

// A cell text with its font-style keys, shared by every cell of equal text and keys.
// Intrusively counted: the holder that drops the count to 0 deletes it.
class ZFW_TREECTRL_API PureTextData {
public:
    PureTextData(const string& text, bool bold, bool italic);
    ~PureTextData();
    PureTextData(const PureTextData&) = delete;
    PureTextData& operator=(const PureTextData&) = delete;

    void addRef() { ++m_refCount; }
    void release();
    unsigned long refCount() const { return m_refCount; }

    // 0 neither key, 1 bold only, 2 italic only, 3 both.
    int styleIndex() const { return (bold ? 1 : 0) + (italic ? 2 : 0); }

    string text;
    unsigned long length;
    bool bold;
    bool italic;
    bool valid = true;
    bool cached = false;

private:
    friend class TextCache;
    unsigned long m_refCount = 0;
    TextCache* m_set = nullptr;
};

// The texts of one or more controls, keyed by text and style; holds a reference to each.
class ZFW_TREECTRL_API TextCache : public ztk::ref_obj {
public:
    TextCache() = default;
    ~TextCache() override;

    // The registered record of (text, keys), or null.
    PureTextData* find(const string& text, bool bold, bool italic) const;
    // Registers a record not yet in any set.
    void insert(PureTextData* record);
    void erase(PureTextData* record);
    int size() const { return static_cast<int>(m_records.size()); }

private:
    using Key = std::pair<string, int>;
    // Orders by text, then style index (string's own order, never its pointer conversion).
    struct KeyLess {
        bool operator()(const Key& a, const Key& b) const
        {
            if (a.first < b.first)
                return true;
            if (b.first < a.first)
                return false;
            return a.second < b.second;
        }
    };
    std::map<Key, PureTextData*, KeyLess> m_records;
};

} // namespace Zfw::Ctrl

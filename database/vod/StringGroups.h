// The loader's string groups: every text of the model, each in exactly one group.
//
// A group is named by the "index" or "preload" value of the objects whose texts it holds; the
// group with the empty name holds everything else. Each distinct non-empty text exists once over
// all groups; the empty text exists once per group.
#pragma once

#include "vod/TextTable.h"
#include "vod/XmlModel.h"

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vod {

class StringGroup {
public:
    StringGroup(std::wstring name, ModelArena& arena);

    const std::wstring& name() const { return m_name; }
    const SharedString& empty() const { return m_empty; }
    // Strings in the group, its empty text included.
    size_t size() const { return m_size; }

private:
    friend class StringGroups;
    std::wstring m_name;
    SharedString m_empty;
    size_t m_size = 1;
};

class StringGroups {
public:
    explicit StringGroups(ModelArena& arena);

    // Texts interned from now on go into the group of this name.
    void setGroupKey(std::wstring_view key);
    const std::wstring& groupKey() const { return m_key; }

    // The one string of `text`, created in the current group when it is new. An existing
    // non-empty text stays in its group unless `move` is set, which moves it into the current
    // one. The current group is created on first use. Texts are told apart by their 8-bit
    // form, the one the file stores. Throws vod::Error for a text with a NUL character or with
    // U+FFFD, which the XML reader puts where the file's bytes are not in its encoding.
    SharedString intern(std::wstring_view text, bool move);

    // A group and its strings in ascending order of their UTF-16 text (the empty text first).
    struct SortedGroup {
        const StringGroup* group;
        std::vector<xmlStringData*> strings;
    };
    // Every group in ascending name order.
    std::vector<SortedGroup> sorted() const;

private:
    StringGroup& currentGroup();
    static bool mayMeetAnother(bool ascii, const std::pmr::string& ansi);
    SharedString moved(const SharedString& existing, StringGroup& group, bool move);
    SharedString created(std::wstring_view text, uint64_t hash, std::pmr::string ansi, StringGroup& group);

    ModelArena& m_arena;
    std::map<std::wstring, std::unique_ptr<StringGroup>, std::less<>> m_groups;
    // The non-empty texts of every group; the keys view the strings' own text.
    TextTable m_texts;
    // Texts whose 8-bit form another text may share, by that form.
    std::unordered_map<std::string_view, SharedString> m_ansiTexts;
    // Other UTF-16 forms of texts already held, which m_texts views.
    std::deque<std::wstring> m_aliases;
    std::wstring m_key;
    StringGroup* m_current = nullptr;   // the group of the key, once looked up
    StringGroup* m_previous = nullptr;  // the group before the last change of key
};

} // namespace vod

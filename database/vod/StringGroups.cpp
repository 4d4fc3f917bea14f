#include "vod/StringGroups.h"

#include "vod/TextEncoding.h"
#include "vod/VodError.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace vod {

namespace {

// The order of the UTF-16 texts' operator<, compared in place instead of by a call into the
// C runtime for every pair.
bool byText(const xmlStringData* a, const xmlStringData* b)
{
    const wchar_t* x = a->text.data();
    const wchar_t* y = b->text.data();
    const size_t common = std::min(a->text.size(), b->text.size());
    for (size_t i = 0; i < common; ++i)
        if (x[i] != y[i])
            return x[i] < y[i];
    return a->text.size() < b->text.size();
}

// The groups are sorted apart from each other on a few threads: sorting a large database's
// texts, each compared where it lies in the model, is most of laying out the file.
void sortEach(std::vector<StringGroups::SortedGroup>& groups)
{
    std::atomic<size_t> next{0};
    const auto sortSome = [&] {
        for (size_t g; (g = next++) < groups.size();)
            std::sort(groups[g].strings.begin() + 1, groups[g].strings.end(), byText);
    };
    const unsigned helpers = std::min(std::max(std::thread::hardware_concurrency(), 1u) - 1, 3u);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers && i + 1 < groups.size(); ++i) {
        try {
            threads.emplace_back(sortSome);
        } catch (const std::system_error&) {
            break;  // this thread sorts what is left
        }
    }
    sortSome();
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace

StringGroup::StringGroup(std::wstring name, ModelArena& arena)
    : m_name(std::move(name)),
      m_empty(arena.make<xmlStringData>(L"", std::pmr::string(arena.memory()), this))
{
}

StringGroups::StringGroups(ModelArena& arena) : m_arena(arena) {}

void StringGroups::setGroupKey(std::wstring_view key)
{
    if (key == m_key)
        return;
    m_key = key;
    // Objects switch between their own group and the unnamed one: keep the last group found.
    std::swap(m_current, m_previous);
    if (m_current && m_current->name() != m_key)
        m_current = nullptr;
}

StringGroup& StringGroups::currentGroup()
{
    if (!m_current) {
        auto found = m_groups.find(m_key);
        if (found == m_groups.end())
            found = m_groups.emplace(m_key, std::make_unique<StringGroup>(m_key, m_arena)).first;
        m_current = found->second.get();
    }
    if (!m_previous)
        m_previous = m_current;
    return *m_current;
}

SharedString StringGroups::intern(std::wstring_view text, bool move)
{
    StringGroup& group = currentGroup();
    if (text.empty())
        return group.empty();
    const uint64_t hash = TextTable::hash(text);
    if (const SharedString* found = m_texts.find(text, hash))
        return moved(*found, group, move);
    if (text.find(L'\0') != std::wstring_view::npos)
        throw Error("a text that holds a NUL character");
    const bool ascii = is_ascii(text);
    if (!ascii && text.find(L'\xFFFD') != std::wstring_view::npos)
        throw Error("a text that is not in the file's encoding");
    std::pmr::string ansi(m_arena.memory());
    if (ascii)
        ansi.assign(text.begin(), text.end());
    else
        ansi = to_ansi(text).c_str();
    // The file holds 8-bit texts: two texts that the code page cannot tell apart are one.
    if (mayMeetAnother(ascii, ansi)) {
        if (const auto same = m_ansiTexts.find(ansi); same != m_ansiTexts.end()) {
            const SharedString existing = same->second;
            m_texts.insert(m_aliases.emplace_back(text), hash, existing);
            return moved(existing, group, move);
        }
    }
    return created(text, hash, std::move(ansi), group);
}

// Only a non-ASCII text can have the bytes of another text; '?' stands for what the code page
// lacks, so a text with one may also meet an ASCII text.
bool StringGroups::mayMeetAnother(bool ascii, const std::pmr::string& ansi)
{
    return !ascii || ansi.find('?') != std::string::npos;
}

SharedString StringGroups::moved(const SharedString& existing, StringGroup& group, bool move)
{
    if (move && existing->group != &group) {
        --existing->group->m_size;
        existing->group = &group;
        ++group.m_size;
    }
    return existing;
}

SharedString StringGroups::created(std::wstring_view text, uint64_t hash, std::pmr::string ansi,
                                   StringGroup& group)
{
    auto created = m_arena.make<xmlStringData>(text, std::move(ansi), &group);
    m_texts.insert(created->text, hash, created);
    if (mayMeetAnother(is_ascii(text), created->ansi))
        m_ansiTexts.emplace(created->ansi, created);
    ++group.m_size;
    return created;
}

std::vector<StringGroups::SortedGroup> StringGroups::sorted() const
{
    std::vector<SortedGroup> result;
    std::unordered_map<const StringGroup*, size_t> position;
    for (const auto& [name, group] : m_groups) {
        position.emplace(group.get(), result.size());
        SortedGroup sortedGroup{group.get(), {}};
        sortedGroup.strings.reserve(group->size());
        sortedGroup.strings.push_back(group->empty().get());
        result.push_back(std::move(sortedGroup));
    }
    // Texts come in runs of one group: its position is looked up once a run.
    const StringGroup* runGroup = nullptr;
    std::vector<xmlStringData*>* run = nullptr;
    m_texts.forEach([&](std::wstring_view text, const SharedString& string) {
        if (text.data() != string->text.data())  // one of its other UTF-16 forms
            return;
        if (string->group != runGroup) {
            runGroup = string->group;
            run = &result[position.at(runGroup)].strings;
        }
        run->push_back(string.get());
    });
    sortEach(result);
    return result;
}

} // namespace vod

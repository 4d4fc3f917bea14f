/*
 * Hands out numeric message ids by name, singly or in blocks of consecutive ids, and turns ids
 * back into names. The static Msg functions replace a null name with an empty one and pass the
 * call to the single IdTable, whose mutex covers the lookups and changes. New blocks are searched
 * for from m_next upwards, stepping over reserved and used ids.
 */
#include "Zfw/Msg.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace Zfw {

namespace {

struct Binding {
    unsigned int first = 0;
    unsigned int count = 1;
};

// The process-wide table; built on first use and never destroyed, so modules unloading in
// any order (or static destructors) can still reach it.
class IdTable {
public:
    static IdTable& instance()
    {
        // The language runs this initialization once even when several threads arrive together, so
        // they share one table.
        static IdTable* table = new IdTable;
        return *table;
    }

    unsigned int request(const std::string& name, unsigned int count)
    {
        if (name.empty())
            return 0;
        if (count == 0)
            count = 1;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_byName.find(name);
        // A known name gets its first id back whatever count is asked for now. A block requested
        // with 3 ids still has 3 after a later request for 10.
        if (found != m_byName.end())
            return found->second.first;
        unsigned int first = findFreeBlock(count);
        if (first == 0)
            return 0;
        m_byName[name] = Binding{first, count};
        // Each id of the block carries the same Binding, which lets nameOf get from an id in the
        // middle to the first one and its name.
        for (unsigned int k = 0; k < count; ++k)
            m_byId[first + k] = Binding{first, count};
        m_names[first] = name;
        m_next = first + count;
        return first;
    }

    unsigned int reserve(const std::string& name, unsigned int id)
    {
        if (name.empty())
            return id;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reserved.insert(id);
        m_byName[name] = Binding{id, 1};
        // An id that is already bound keeps its earlier reverse entry: the new name leads to the
        // id, but nameOf still answers with the older name.
        if (m_byId.find(id) == m_byId.end()) {
            m_byId[id] = Binding{id, 1};
            m_names[id] = name;
        }
        return id;
    }

    unsigned int existing(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The whole name is tried first, so a name registered with a plus sign in it wins over the
        // block notation.
        auto found = m_byName.find(name);
        if (found != m_byName.end())
            return found->second.first;
        // "name+k": the k-th id of a block.
        std::string::size_type plus = name.rfind('+');
        if (plus == std::string::npos || plus == 0 || plus + 1 >= name.size())
            return 0;
        for (std::string::size_type i = plus + 1; i < name.size(); ++i)
            if (name[i] < '0' || name[i] > '9')
                return 0;
        // Only the spelling nameOf produces is accepted: no leading zero, so "name+0" fails, and
        // at most five digits, which also keeps strtoul far from overflow.
        if (name[plus + 1] == '0' || name.size() - plus > 6)
            return 0;
        unsigned long offset = std::strtoul(name.c_str() + plus + 1, nullptr, 10);
        found = m_byName.find(name.substr(0, plus));
        // A block of 3 accepts "+1" and "+2" and refuses "+3".
        if (found == m_byName.end() || offset >= found->second.count)
            return 0;
        return found->second.first + static_cast<unsigned int>(offset);
    }

    std::string nameOf(unsigned int id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_byId.find(id);
        if (found == m_byId.end())
            return std::string();
        const std::string& name = m_names[found->second.first];
        // In a block "A" of 3 ids the first gives "A" and the last "A+2", which existing turns
        // back into the same id.
        if (id == found->second.first)
            return name;
        return name + "+" + std::to_string(id - found->second.first);
    }

private:
    // The first id of count free, unreserved ids in a row from the next unused one; 0 when the
    // block has no such run left.
    unsigned int findFreeBlock(unsigned int count)
    {
        unsigned int first = m_next;
        while (first + count - 1 <= Msg::kLastId) {
            unsigned int k = 0;
            while (k < count && isFree(first + k))
                ++k;
            if (k == count)
                return first;
            // The id at first + k is taken, so no run containing it can be free. With first 100,
            // count 3 and 102 taken, k is 2 and the search resumes at 103.
            first += k + 1;
        }
        return 0;
    }

    bool isFree(unsigned int id) const
    {
        return m_reserved.find(id) == m_reserved.end() && m_byId.find(id) == m_byId.end();
    }

    std::mutex m_mutex;
    std::map<std::string, Binding> m_byName;
    std::map<unsigned int, Binding> m_byId;     // every id handed out or reserved -> its block
    std::map<unsigned int, std::string> m_names; // first id of a block -> its name
    std::set<unsigned int> m_reserved;
    unsigned int m_next = Msg::kFirstId;
};

std::string text(const char* name)
{
    return name ? std::string(name) : std::string();
}

} // namespace

unsigned int Msg::requestWindowMessage(const char* name)
{
    return IdTable::instance().request(text(name), 1);
}

unsigned int Msg::requestWindowMessageRange(const char* name, unsigned int count)
{
    return IdTable::instance().request(text(name), count);
}

unsigned int Msg::reserveWindowsMessage(const char* name, unsigned int id)
{
    return IdTable::instance().reserve(text(name), id);
}

unsigned int Msg::requestExistingWindowMessage(const char* name)
{
    return IdTable::instance().existing(text(name));
}

ztk::string Msg::getStringID(unsigned int id)
{
    return ztk::string(IdTable::instance().nameOf(id));
}

} // namespace Zfw

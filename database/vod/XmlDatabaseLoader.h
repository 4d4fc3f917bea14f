// Reads chip database XML files, one after the other, into one in-memory model.
//
// Elements, matched by local name: "database" (anywhere) holds "database_ref" and "object";
// "object" holds "property", "collection" and "object_ref"; "collection" holds "object_ref".
// Anything else, and any of these where it is not expected, is skipped with all it contains,
// except that "database" starts a database wherever it stands.
#pragma once

#include "vod/StringGroups.h"
#include "vod/XmlFileReader.h"
#include "vod/XmlModel.h"

#include <array>
#include <cstdint>
#include <map>
#include <unordered_set>
#include <string>
#include <vector>

namespace vod {

class XmlReadAhead;

class xmlDatabaseLoader : private XmlEventHandler {
public:
    xmlDatabaseLoader();
    virtual ~xmlDatabaseLoader();

    // Loads the files in the order given. Throws vod::Error naming the file (and the position)
    // when a file cannot be read, is empty, is not well-formed, is not in its encoding, lacks a
    // required attribute or holds no "database" element; nothing of a failed load may be
    // compiled.
    void load(const std::vector<std::string>& paths);

    // The model lives as long as the loader.
    // In the order of their start tags.
    const std::vector<std::shared_ptr<xmlDatabase>>& databases() const { return m_databases; }
    // In the order of their end tags, with each database's DatabaseInfo object after its objects.
    const std::vector<std::shared_ptr<xmlObject>>& objects() const { return m_objects; }
    const StringGroups& stringGroups() const { return m_strings; }
    // The objects with a property of stripped name "ObjectType" and value "ElectronicComponent",
    // and those with one of value "Connector"; each once, in the order of objects().
    const std::vector<std::shared_ptr<xmlObject>>& components() const { return m_components; }
    const std::vector<std::shared_ptr<xmlObject>>& connectors() const { return m_connectors; }

    // Key ("name:value", 8-bit) to the objects that have that property; filled by the compiler.
    using Index = std::map<std::string, std::vector<std::shared_ptr<xmlObject>>>;
    Index& index() { return m_index; }
    const Index& index() const { return m_index; }

private:
    enum class State : unsigned char {
        Ignored = 0,
        Database = 1,
        DatabaseRef = 2,
        Object = 3,
        Property = 4,
        Collection = 5,
        ObjectRef = 6,
        MemberRef = 7
    };
    struct Frame {
        State state;
        std::shared_ptr<xmlObjectBase> node;
    };

    void loadFile(const std::string& path, XmlReadAhead& files, size_t index);
    void addColumns();

    void onElementStart(std::wstring_view name) override;
    void onAttribute(std::wstring_view name, std::wstring_view value) override;
    void onStartTagEnd() override;
    void onText(std::wstring_view value) override;
    void onElementEnd() override;

    void databaseAttribute(xmlDatabase& database, std::wstring_view name, std::wstring_view value);
    void objectAttribute(std::wstring_view name, std::wstring_view value);
    void propertyName(xmlProperty& property, std::wstring_view name);
    void collectionName(xmlCollection& collection, std::wstring_view name);
    void objectEnd(const std::shared_ptr<xmlObject>& object);
    void databaseEnd(const xmlDatabase& database);
    void addObject(const std::shared_ptr<xmlObject>& object);
    void noteColumn(const xmlStringData* name);
    void addProperty(xmlObject& object, std::wstring_view name, const SharedString& value);

    SharedString intern(std::wstring_view text, bool move = false)
    {
        return m_strings.intern(text, move);
    }
    template <typename Node>
    Node& top() const
    {
        return static_cast<Node&>(*m_stack.back().node);
    }
    template <typename Node>
    std::shared_ptr<Node> push(State state)
    {
        auto node = m_arena.make<Node>();
        m_stack.push_back({state, node});
        return node;
    }

    // First, so that it outlives every model object.
    ModelArena m_arena;
    std::vector<std::shared_ptr<xmlDatabase>> m_databases;
    std::vector<std::shared_ptr<xmlObject>> m_objects;
    std::vector<std::shared_ptr<xmlObject>> m_components;
    std::vector<std::shared_ptr<xmlObject>> m_connectors;
    // The stripped property names of this file's registers and bit fields; each text is
    // interned once, so its string stands for it.
    std::unordered_set<const xmlStringData*> m_columnNames;
    // Names lately put into m_columnNames, by their address.
    static constexpr size_t kRecentColumns = 64;
    std::array<const xmlStringData*, kRecentColumns> m_recentColumns{};
    std::shared_ptr<xmlObject> m_currentComponent;
    StringGroups m_strings{m_arena};
    Index m_index;
    std::vector<Frame> m_stack;
    std::wstring m_savedGroupKey;
    std::wstring m_pendingUid;
    bool m_hasPendingUid = false;
    std::wstring m_filePath;
    bool m_componentSeen = false;
    bool m_registerSeen = false;
};

} // namespace vod

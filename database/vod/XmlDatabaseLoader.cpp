/*
 * Turns the events of an XML reader into a model of databases, objects, properties, collections
 * and references. onElementStart pushes one frame per element, onAttribute and onText fill the
 * node on top of that stack, onStartTagEnd checks required attributes, and onElementEnd pops the
 * frame and finishes the node. Properties, collections and references join their parent at the
 * start tag, but objects are listed only at their end tag. Texts are interned under a group key
 * that changes with the element being read, so the order of events matters.
 */
#include "vod/XmlDatabaseLoader.h"

#include "vod/TextEncoding.h"
#include "vod/VodError.h"
#include "vod/XmlReadAhead.h"

#include <algorithm>

namespace vod {

namespace {

// "[flags]Name": the flags are the text between the first "[" and the first "]".
struct PropertyName {
    std::wstring_view stripped;
    bool caseInsensitive;
};

// Everything up to the first "]" is cut off. "[caseinsensitive]Mode" gives "Mode" and true, "Mode"
// comes back whole with false, and "]a[b" gives "a[b" without flags because the brackets stand in
// the wrong order. The result is a view into the caller's text and must not outlive it.
PropertyName parsePropertyName(std::wstring_view name)
{
    const size_t open = name.find(L'[');
    const size_t close = name.find(L']');
    if (open == std::wstring_view::npos || close == std::wstring_view::npos)
        return {name, false};
    const std::wstring_view flags =
        close > open ? name.substr(open + 1, close - open - 1) : std::wstring_view();
    return {name.substr(close + 1), flags.find(L"caseinsensitive") != std::wstring_view::npos};
}

[[noreturn]] void missingAttribute(const char* element, const char* attribute)
{
    throw Error(std::string("element \"") + element + "\" lacks the attribute \"" + attribute + "\"");
}

// A uid is a key: one that the 8-bit file cannot hold would become another's ("Ω1" and "Ж1" are
// both "?1"), so it is refused rather than merged.
std::wstring_view keptUid(std::wstring_view uid)
{
    if (!is_ascii(uid) && from_ansi(to_ansi(uid)) != uid)
        throw Error("a uid with characters outside the code page");
    return uid;
}

// Registers and bit fields have about half a dozen properties.
constexpr size_t kUsualProperties = 8;

} // namespace

xmlDatabaseLoader::xmlDatabaseLoader() = default;
xmlDatabaseLoader::~xmlDatabaseLoader() = default;

void xmlDatabaseLoader::load(const std::vector<std::string>& paths)
{
    // The files after the one being loaded are parsed meanwhile on other cores.
    XmlReadAhead files(paths);
    for (size_t i = 0; i < paths.size(); ++i) {
        // Columns are gathered per file, and both containers must be cleared together: a name left
        // in m_recentColumns would make noteColumn skip it, so it would be missing from the
        // emptied set.
        m_columnNames.clear();
        m_recentColumns.fill(nullptr);
        loadFile(paths[i], files, i);
        addColumns();
    }
}

void xmlDatabaseLoader::loadFile(const std::string& path, XmlReadAhead& files, size_t index)
{
    m_filePath = from_ansi(path);
    m_stack.clear();
    m_strings.setGroupKey(L"");
    m_savedGroupKey.clear();
    // The list keeps growing from file to file, so only the difference in size tells whether this
    // file brought a database.
    const size_t databasesBefore = m_databases.size();
    files.read(index, *this);
    if (m_databases.size() == databasesBefore)
        throw Error("'" + path + "' holds no \"database\" element: not a chip database");
}

void xmlDatabaseLoader::addColumns()
{
    // Registers met before any ElectronicComponent have no object to take their columns.
    if (m_columnNames.empty() || !m_currentComponent)
        return;
    std::vector<std::wstring_view> names;
    names.reserve(m_columnNames.size());
    for (const xmlStringData* name : m_columnNames)
        names.push_back(name->text);
    // The set is ordered by the hashes of addresses; sorting by text makes the list depend on the
    // names alone.
    std::sort(names.begin(), names.end());
    std::wstring columns;
    for (std::wstring_view name : names) {
        columns += name;
        columns += L',';
    }
    // The early return above guarantees at least one name, hence a trailing comma: "Reset" and
    // "Access" give "Access,Reset".
    columns.pop_back();
    // objectEnd has already listed this component, but the lists share the object, so the late
    // property shows there too.
    addProperty(*m_currentComponent, L"Columns", intern(columns));
}

void xmlDatabaseLoader::addProperty(xmlObject& object, std::wstring_view name,
                                    const SharedString& value)
{
    // The property keeps bare pointers, not shares, so the strings must be held by the loader's
    // own storage. Such a name carries no flags, hence one string for both forms.
    auto property = m_arena.make<xmlProperty>();
    property->fullName = property->name = intern(name).get();
    property->value = value.get();
    object.properties.push_back(std::move(property));
}

void xmlDatabaseLoader::onElementStart(std::wstring_view name)
{
    // An element without a parent counts as being inside an ignored one, so at the top only
    // "database" is accepted.
    const State parent = m_stack.empty() ? State::Ignored : m_stack.back().state;
    if (name == L"database") {
        m_databases.push_back(push<xmlDatabase>(State::Database));
    } else if (name == L"object" && parent == State::Database) {
        // Room for the usual properties at once: a list grown by doubling leaves its earlier
        // buffers behind in the arena.
        push<xmlObject>(State::Object)->properties.reserve(kUsualProperties);
        m_hasPendingUid = false;
    } else if (name == L"property" && parent == State::Object) {
        // The parent must be fetched before push, which puts the new node on top. The reference
        // survives a growing stack because it refers to the node, not to the frame.
        auto& object = top<xmlObject>();
        object.properties.push_back(push<xmlProperty>(State::Property));
    } else if (name == L"collection" && parent == State::Object) {
        auto& object = top<xmlObject>();
        object.collections.push_back(push<xmlCollection>(State::Collection));
    } else if (name == L"object_ref" && parent == State::Object) {
        auto& object = top<xmlObject>();
        object.references.push_back(push<xmlNamedReference>(State::ObjectRef));
    } else if (name == L"object_ref" && parent == State::Collection) {
        auto& collection = top<xmlCollection>();
        collection.members.push_back(push<xmlReference>(State::MemberRef));
    } else if (name == L"database_ref" && parent == State::Database) {
        auto& database = top<xmlDatabase>();
        database.references.push_back(push<xmlReference>(State::DatabaseRef));
    } else {
        // Skipped elements get a frame as well, so that each end tag pops its own. Their children
        // find the parent Ignored and are skipped in turn, except "database".
        m_stack.push_back({State::Ignored, nullptr});
    }
}

void xmlDatabaseLoader::onAttribute(std::wstring_view name, std::wstring_view value)
{
    // onElementStart has pushed a frame before any attribute arrives, so the stack is not empty
    // here.
    switch (m_stack.back().state) {
    case State::Database:
        databaseAttribute(top<xmlDatabase>(), name, value);
        break;
    case State::DatabaseRef:
    case State::MemberRef:
        if (name == L"uid")
            top<xmlReference>().uid = intern(keptUid(value));
        break;
    case State::Object:
        objectAttribute(name, value);
        break;
    case State::Property:
        if (name == L"name")
            propertyName(top<xmlProperty>(), value);
        break;
    case State::Collection:
        if (name == L"name")
            collectionName(top<xmlCollection>(), value);
        break;
    case State::ObjectRef:
        if (name == L"name")
            top<xmlNamedReference>().name = intern(value);
        else if (name == L"uid")
            top<xmlNamedReference>().uid = intern(keptUid(value));
        break;
    case State::Ignored:
        break;
    }
}

// A field left null means that the attribute was absent. onStartTagEnd refuses that for all but
// no_registers, for which databaseEnd fills in "false".
void xmlDatabaseLoader::databaseAttribute(xmlDatabase& database, std::wstring_view name,
                                          std::wstring_view value)
{
    if (name == L"uid")
        database.uid = intern(keptUid(value));
    else if (name == L"version")
        database.version = intern(value);
    else if (name == L"ckavrel_version")
        database.productVersion = intern(value);
    else if (name == L"no_registers")
        database.noRegisters = intern(value);
    else if (name == L"file_version")
        database.fileVersion = intern(value);
}

// The uid is copied and waits because the group key may follow it in the same tag: with uid="a"
// index="g" the key is not yet "g" when the uid arrives. If both index and preload are given, the
// later one counts.
void xmlDatabaseLoader::objectAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"uid") {
        // Interned at the object's end, into the object's own group.
        m_pendingUid = keptUid(value);
        m_hasPendingUid = true;
    } else if (name == L"index" || name == L"preload") {
        m_strings.setGroupKey(value);
    }
}

// "[caseinsensitive]Mode" keeps its whole text in fullName and "Mode" in name. The stripped text
// is always a tail of the name, so equal sizes prove equal texts.
void xmlDatabaseLoader::propertyName(xmlProperty& property, std::wstring_view name)
{
    const PropertyName parsed = parsePropertyName(name);
    property.fullName = intern(name).get();
    // Most names have no flags: the stripped name is the same text.
    property.name = parsed.stripped.size() == name.size() ? property.fullName : intern(parsed.stripped).get();
    property.caseInsensitive = parsed.caseInsensitive;
}

void xmlDatabaseLoader::collectionName(xmlCollection& collection, std::wstring_view name)
{
    // Register uids are shared by many blocks: they stay out of the block's group.
    if (name == L"Registers") {
        // onElementEnd puts the saved key back when the collection closes. An object without a
        // group saves an empty key, which means nothing to restore and is right, as the key is
        // empty then anyway.
        m_savedGroupKey = m_strings.groupKey();
        m_strings.setGroupKey(L"");
    }
    // Comes after the switch of keys, so the name "Registers" is itself interned under the empty
    // key.
    collection.name = intern(name);
}

// Checking before any content arrives lets later steps go without null checks: onText reads the
// property's name and databaseEnd the uid and versions.
void xmlDatabaseLoader::onStartTagEnd()
{
    const Frame& frame = m_stack.back();
    switch (frame.state) {
    case State::Database: {
        const auto& database = top<xmlDatabase>();
        if (!database.uid)
            missingAttribute("database", "uid");
        if (!database.version)
            missingAttribute("database", "version");
        if (!database.fileVersion)
            missingAttribute("database", "file_version");
        if (!database.productVersion)
            missingAttribute("database", "ckavrel_version");
        break;
    }
    case State::Object:
        // The flag decides, not the text: m_pendingUid may still hold the uid of an earlier
        // object, and an empty uid counts as given.
        if (!m_hasPendingUid)
            missingAttribute("object", "uid");
        break;
    case State::Property:
        if (!top<xmlProperty>().fullName)
            missingAttribute("property", "name");
        break;
    case State::Collection:
        if (!top<xmlCollection>().name)
            missingAttribute("collection", "name");
        break;
    case State::ObjectRef:
        if (!top<xmlNamedReference>().name)
            missingAttribute("object_ref", "name");
        if (!top<xmlNamedReference>().uid)
            missingAttribute("object_ref", "uid");
        break;
    case State::DatabaseRef:
    case State::MemberRef:
        if (!top<xmlReference>().uid)
            missingAttribute(frame.state == State::DatabaseRef ? "database_ref" : "object_ref", "uid");
        break;
    case State::Ignored:
        break;
    }
}

// Only text directly inside a property counts; text in an element nested in it meets an Ignored
// frame. The object type is merely noted here, since objectEnd can act on it only once all
// properties are known.
void xmlDatabaseLoader::onText(std::wstring_view value)
{
    if (m_stack.empty() || m_stack.back().state != State::Property)
        return;
    auto& property = top<xmlProperty>();
    // Of several text nodes (text split by a comment) the last one counts.
    property.value = intern(value).get();
    if (property.name->text == L"ObjectType") {
        if (value == L"ElectronicComponent")
            m_componentSeen = true;
        else if (value == L"Register" || value == L"Bitfield")
            m_registerSeen = true;
    }
}

void xmlDatabaseLoader::onElementEnd()
{
    // Taken off the stack first, yet held by this copy, so the node stays alive while the end
    // handlers work on it.
    const Frame frame = std::move(m_stack.back());
    m_stack.pop_back();
    switch (frame.state) {
    case State::Property: {
        auto& property = static_cast<xmlProperty&>(*frame.node);
        // A property without text gets the empty string, so that addObject can follow the value
        // without a null check.
        if (!property.value)
            property.value = intern(L"").get();
        break;
    }
    case State::Object:
        objectEnd(std::static_pointer_cast<xmlObject>(frame.node));
        break;
    case State::Collection:
        // A key is saved only by a "Registers" collection in an object with a group; other
        // collections leave the current key alone.
        if (!m_savedGroupKey.empty()) {
            m_strings.setGroupKey(m_savedGroupKey);
            m_savedGroupKey.clear();
        }
        break;
    case State::Database:
        databaseEnd(static_cast<const xmlDatabase&>(*frame.node));
        break;
    default:
        break;
    }
}

void xmlDatabaseLoader::objectEnd(const std::shared_ptr<xmlObject>& object)
{
    // The uid moves into the object's own group, also when a reference met it first.
    object->uid = intern(m_pendingUid, true);
    // References intern the same uid text, so the owner leads from them to this object. If two
    // objects carry one uid, the one that ends last becomes the owner.
    object->uid->owner = object.get();
    // Stripped names are noted, so "[caseinsensitive]Mode" and "Mode" make one column.
    if (m_registerSeen) {
        for (const auto& property : object->properties)
            noteColumn(property->name);
        m_registerSeen = false;
    }
    addObject(object);
    if (m_componentSeen) {
        // Stays the target of addColumns until another component ends, also across files.
        m_currentComponent = object;
        m_componentSeen = false;
    }
    // Without this the next object lacking index and preload would land in this object's group.
    m_strings.setGroupKey(L"");
}

// Every register repeats the names of the one before: those are known without the set.
void xmlDatabaseLoader::noteColumn(const xmlStringData* name)
{
    // The address picks one of 64 slots, without its low four bits, which differ little between
    // aligned strings: 0x1230 becomes 291 and takes slot 35. Two names sharing a slot only cost
    // extra inserts, which the set ignores.
    const xmlStringData*& recent = m_recentColumns[(reinterpret_cast<uintptr_t>(name) >> 4) % kRecentColumns];
    if (recent == name)
        return;
    m_columnNames.insert(name);
    recent = name;
}

// Represents the database itself as an object of type "DatabaseInfo", which addObject lists among
// the objects but not among components or connectors. It shares the database's uid string and
// becomes its owner.
void xmlDatabaseLoader::databaseEnd(const xmlDatabase& database)
{
    auto info = m_arena.make<xmlObject>();
    info->uid = database.uid;
    info->uid->owner = info.get();
    addProperty(*info, L"CKavrelVersion", database.productVersion);
    addProperty(*info, L"FileVersion", database.fileVersion);
    addProperty(*info, L"DatabaseVersion", database.version);
    addProperty(*info, L"NoRegisters", database.noRegisters ? database.noRegisters : intern(L"false"));
    addProperty(*info, L"FilePath", intern(m_filePath));
    addProperty(*info, L"ObjectType", intern(L"DatabaseInfo"));
    addObject(info);
}

void xmlDatabaseLoader::addObject(const std::shared_ptr<xmlObject>& object)
{
    // Collected over all properties before listing, so that an object with a repeated "ObjectType"
    // enters each list once; one with both values enters both.
    bool component = false;
    bool connector = false;
    for (const auto& property : object->properties) {
        if (property->name->ansi != "ObjectType")
            continue;
        component = component || property->value->ansi == "ElectronicComponent";
        connector = connector || property->value->ansi == "Connector";
    }
    m_objects.push_back(object);
    if (component)
        m_components.push_back(object);
    if (connector)
        m_connectors.push_back(object);
}

} // namespace vod

/*
 * Turns the rows of a CSV file into register and bit field entries over the project's chips.
 * loadCsv is the outer guard that turns whatever loadTable throws into a message and false, or
 * into false alone for LoadEnded. In loadTable the order counts: an older layout is converted
 * before the header is indexed, the chip choice trims the chip map, and only the chips left get
 * the lookup that resolve needs. A row that fails is counted and the loop goes on. The document's
 * registers are replaced after the last row, so an earlier failure leaves them alone.
 */
#include "DocumentLoad.h"

#include "DocumentRegisterLookup.h"
#include "ERegisterSheet.h"
#include "ErrorText.h"
#include "ProjectChips.h"

#include "RegisterSheet/DatabaseCalls.h"

#include "KavrelUtil/Properties.h"
#include "cmn/MemoryMappedFile.h"
#include "kcl/CSV.h"
#include "kcl/VariantArray.h"

#include <boost/format.hpp>

#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace RegisterDocument {

namespace db = ::RegisterSheet::db;
using kcl::CSV;

namespace {

// The names DocumentFile.cpp writes; both sets have to stay equal.
const char* const kRegisterName = "RegisterName";
const char* const kBitfieldName = "BitfieldName";
const char* const kRegisterAddress = "RegisterAddress";
const char* const kBitfield = "Bitfield";
const char* const kValue = "Value";
const char* const kChipId = "ChipID";

const char* const kUnrecognizedCause =
    "\nThis can happen when chip database used to create document does not match currently loaded database.";

// One project chip during the load. The map shares ownership, so an entry can outlive the clearing
// of the map in chooseByUser.
struct ChipInfo {
    std::string name;
    IKV_ElectronicComponentPtr component;
    // Null when the chip has no register accessor; the chip takes part all the same.
    IKV_RegisterAccessorPtr accessor;
    // Null until loadTable has settled which chips remain; findRegister uses it without a test.
    ztk::auto_ptr<RegisterSheet::RegisterLookup> lookup;
};
using ChipMap = std::map<std::string, std::shared_ptr<ChipInfo>>;

// The header's columns by name; the first of two equal names counts.
class ColumnIndex {
public:
    // emplace does not overwrite, so the header "Value,Name,Value" gives position 0 for "Value".
    explicit ColumnIndex(const CSV::Record& header)
    {
        for (unsigned i = 0; i < header.size(); ++i)
            m_positions.emplace(header[i], i);
    }
    bool has(const char* name) const { return m_positions.count(name) != 0; }
    // The record's cell of the column; empty without the column.
    std::string cell(const CSV::Record& record, const char* name) const
    {
        const auto found = m_positions.find(name);
        // at() throws on a record too short for the column. Within resolve that costs the one row;
        // within documentChipNames it ends the load.
        return found == m_positions.end() ? std::string() : record.at(found->second);
    }

private:
    std::map<std::string, unsigned> m_positions;
};

// The record's chip: by the "ChipID" text (through the user's mapping when there is one), or
// the first chip when the file does not choose.
class ChipChoice {
public:
    // False means every record belongs to the first chip of the map, which is the first in name
    // order.
    bool byName = false;
    bool mapped = false;
    // From the document's chip name to the project's; the target is empty for a name the user left
    // unmapped.
    std::map<std::string, std::string> mapping;

    // The pointer belongs to the map and is valid while the entry stays there. Null means that the
    // record has no chip, and resolve then gives up on it.
    const ChipInfo* chipOf(const ChipMap& chips, const std::string& chipId) const
    {
        if (!byName)
            return chips.empty() ? nullptr : chips.begin()->second.get();
        std::string name = chipId;
        if (mapped) {
            const auto to = mapping.find(chipId);
            if (to == mapping.end())
                return nullptr;
            name = to->second;
        }
        const auto found = chips.find(name);
        return found == chips.end() ? nullptr : found->second.get();
    }
};

// The load stops: the text is shown in the file's message.
class LoadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The load stops without a message of its own (the user cancelled or has been told).
struct LoadEnded {};

// The bytes are copied because decode gets zero-terminated text, which a mapped file does not
// provide. The inner block ends the mapping before decoding starts.
CSV::Table readTable(const std::string& path)
{
    std::string text;
    {
        cmn::MemoryMappedFile file;
        file.open(path, cmn::MemoryMappedFile::ReadOnly, 0);
        // Without a data pointer the text stays empty.
        if (file.data())
            text.assign(reinterpret_cast<const char*>(file.data()), file.size());
    }
    CSV::Table table;
    CSV::decode(table, text.c_str());
    return table;
}

IKV_RegisterAccessorPtr registerAccessorOf(const IKV_ElectronicComponentPtr& component)
{
    // The deleter destroys the SAFEARRAY on every way out.
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> filter(
        KavrelUtil::CreateProperties({L"FeatureType", L"RegisterAccessor"}));
    IKV_ElectronicComponentFeaturePtr feature;
    // A failed search is not an error here: the chip just has no accessor.
    if (FAILED(component->FindFeature(filter.get(), &feature)) || !feature)
        return {};
    return IKV_RegisterAccessorPtr(feature);
}

// Components and names run in parallel by index. Of two chips with one name the later replaces the
// earlier in the map.
ChipMap collectChips(const IKV_ProjectPtr& project)
{
    const Components components = listProjectChips(project);
    const std::vector<std::string> names = listChipNames(components);
    ChipMap chips;
    for (size_t i = 0; i < components.size(); ++i) {
        auto chip = std::make_shared<ChipInfo>();
        chip->name = names[i];
        chip->component = components[i];
        chip->accessor = registerAccessorOf(components[i]);
        chips[names[i]] = chip;
    }
    if (chips.empty())
        throw LoadFailure("No electronic component available.");
    return chips;
}

bool hasAny(const CSV::Table& table, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (CSV::hasColumn(table, name))
            return true;
    return false;
}

// Name, Address, Bitfield: the name goes to the register's or the bit field's column.
void acceptOlderLayout(CSV::Table& table)
{
    // Converts only when all three older columns are there and none of the newer ones is; any
    // other table passes through unchanged.
    if (hasAny(table, {kRegisterName, kRegisterAddress, kBitfieldName}) ||
        !(CSV::hasColumn(table, "Name") && CSV::hasColumn(table, "Address") && CSV::hasColumn(table, kBitfield)))
        return;
    // Both columns go in at "Address", whose index is read again because the first insertion moves
    // it: Name, Address, Bitfield becomes Name, RegisterName, BitfieldName, Address, Bitfield.
    CSV::insertColumn(table, kRegisterName, static_cast<int>(CSV::getColumnIndex(table, "Address")));
    CSV::insertColumn(table, kBitfieldName, static_cast<int>(CSV::getColumnIndex(table, "Address")));
    // Read after both insertions, since each one shifts the columns behind it; in the example
    // above these are 0, 4, 1 and 2.
    const unsigned name = CSV::getColumnIndex(table, "Name");
    const unsigned bitfield = CSV::getColumnIndex(table, kBitfield);
    const unsigned registerName = CSV::getColumnIndex(table, kRegisterName);
    const unsigned bitfieldName = CSV::getColumnIndex(table, kBitfieldName);
    for (size_t row = 1; row < table.size(); ++row) {
        CSV::Record& record = table[row];
        // "CTRL" with an empty Bitfield cell goes to RegisterName, "EN" with "3" to BitfieldName.
        // The bit field's RegisterName stays empty, so its register is found by address alone.
        record[record[bitfield].empty() ? registerName : bitfieldName] = record[name];
    }
    CSV::renameColumn(table, "Address", kRegisterAddress);
    // Comes last, because the loop above still copies from this column.
    CSV::removeColumn(table, "Name");
}

// Either register column is enough, as findRegister falls back to the name when the address cell
// is empty. Has to see the table after acceptOlderLayout, which supplies these names for older
// files.
void checkHeader(const ColumnIndex& columns)
{
    if (!columns.has(kRegisterName) && !columns.has(kRegisterAddress))
        throw LoadFailure("CSV missing both RegisterName and RegisterAddress fields.");
    if (!columns.has(kBitfield))
        throw LoadFailure("CSV missing Bitfield field.");
}

// The set sorts the names and drops duplicates. An empty cell counts as a name too, so it can
// bring up the mapping dialog.
std::vector<std::string> documentChipNames(const CSV::Table& table, const ColumnIndex& columns)
{
    std::set<std::string> names;
    for (size_t row = 1; row < table.size(); ++row)
        names.insert(columns.cell(table[row], kChipId));
    return {names.begin(), names.end()};
}

// Names not in the chip map go through the mapping dialog; the chips no document name reaches
// leave the map. Once the user has mapped, each record's chip follows the mapping.
ChipChoice chooseByChipId(const CSV::Table& table, const ColumnIndex& columns, ChipMap& chips, LoadDialogs& dialogs)
{
    ChipChoice choice;
    choice.byName = true;
    const std::vector<std::string> names = documentChipNames(table, columns);
    // The project chips that stay: the document's own names at first, the mapping's targets once
    // the user has mapped.
    std::set<std::string> kept(names.begin(), names.end());
    bool unknown = false;
    for (const std::string& name : names)
        unknown = unknown || chips.count(name) == 0;
    if (unknown) {
        std::vector<std::string> choices;
        for (const auto& chip : chips)
            choices.push_back(chip.first);
        std::vector<std::string> mapped;
        // The dialog gets all the document's names, not only the unknown ones. With document chips
        // A and B and project chips A and C, B is unknown and both are asked for; the answers A
        // and C give A to A and B to C.
        if (!dialogs.mapChips(choices, names, mapped)) {
            // Shown here because LoadEnded passes loadCsv without a message.
            dialogs.showError(ERegisterSheet(ERegisterSheet::CanceledByUser).what());
            throw LoadEnded();
        }
        // Fewer answers than names count as empty ones, and the loop below stays within range.
        mapped.resize(names.size());
        kept.clear();
        for (size_t i = 0; i < names.size(); ++i) {
            choice.mapping[names[i]] = mapped[i];
            if (!mapped[i].empty())
                kept.insert(mapped[i]);
        }
        choice.mapped = true;
    }
    // erase returns the next position; the iterator of an erased entry must not be advanced. When
    // nothing was mapped the map can become empty, and then no record finds a chip.
    for (auto chip = chips.begin(); chip != chips.end();)
        chip = kept.count(chip->first) ? std::next(chip) : chips.erase(chip);
    // Without a mapping every document name is a project chip, so one chip left means one name in
    // the file, and the first chip is the right one for each record.
    if (chips.size() == 1 && !choice.mapped)
        choice.byName = false;
    return choice;
}

// COM identity: the same object's IUnknown.
bool sameObject(const IKV_ElectronicComponentPtr& first, const IKV_ElectronicComponentPtr& second)
{
    if (!first || !second)
        return false;
    // Pointers to two interfaces of one object may differ, while COM promises one IUnknown pointer
    // per object. Each successful query adds a reference, released below after the comparison.
    IUnknown* one = nullptr;
    IUnknown* other = nullptr;
    first->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&one));
    second->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&other));
    // Testing one keeps two failed queries, both null, from counting as equal.
    const bool same = one && one == other;
    if (one)
        one->Release();
    if (other)
        other->Release();
    return same;
}

// Used when the file has no "ChipID" column and the project has several chips; narrows the map to
// the chosen one, which chipOf then takes as the first.
void chooseByUser(const IKV_ProjectPtr& project, ChipMap& chips, LoadDialogs& dialogs)
{
    IKV_ElectronicComponentPtr chosen;
    try {
        chosen = dialogs.askForChip(project);
    } catch (const ERegisterSheet& error) {
        // A cancel ends the load silently; other errors are shown before it ends.
        if (error.kind() != ERegisterSheet::CanceledByUser)
            dialogs.showError(error.what());
        throw LoadEnded();
    } catch (...) {
        dialogs.showError("Error while finding electronic compoenent.");
        throw LoadEnded();
    }
    for (const auto& chip : chips)
        if (sameObject(chosen, chip.second->component)) {
            // Copied before clear(), which destroys the entry that chip refers to. The return is
            // needed as well, since the loop's iterators are no longer valid.
            const auto only = chip.second;
            chips.clear();
            chips[only->name] = only;
            return;
        }
}

// A filled address cell decides alone: if it finds nothing, the name is not tried. Null when both
// cells are empty.
IKV_DatabaseObjectPtr findRegister(const ChipInfo& chip, const CSV::Record& record, const ColumnIndex& columns)
{
    const std::string address = columns.cell(record, kRegisterAddress);
    if (!address.empty())
        return chip.lookup->findByAddressText(address);
    const std::string name = columns.cell(record, kRegisterName);
    return name.empty() ? IKV_DatabaseObjectPtr() : chip.lookup->findByName(name);
}

// "3" is bit 3 alone, "0-7" the range; any other count of parts finds nothing.
bool splitRange(const std::string& cell, std::string& start, std::string& end)
{
    // Starts with one part, so front and back exist even for an empty cell. With no dash they are
    // the same part, which makes start and end equal: "3" gives "3" and "3".
    std::vector<std::string> parts(1);
    for (const char c : cell) {
        if (c == '-')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() > 2)
        return false;
    start = parts.front();
    end = parts.back();
    return true;
}

// Compares text, not numbers: "03" does not match a bit stored as "3". A missing property is
// simply no match.
bool propertyIs(const IKV_DatabaseObjectPtr& object, const wchar_t* name, const std::string& text)
{
    return db::hasProperty(object, name) && db::ansi(db::property(object, name)) == text;
}

IKV_DatabaseObjectPtr findBitfield(const IKV_DatabaseObjectPtr& reg, const CSV::Record& record, const ColumnIndex& columns)
{
    const std::string range = columns.cell(record, kBitfield);
    const std::string name = columns.cell(record, kBitfieldName);
    // Neither range nor name: the record stands for the register itself.
    if (range.empty() && name.empty())
        return reg;
    if (!db::hasCollection(reg, L"Bitfields"))
        return {};
    std::string start;
    std::string end;
    if (!range.empty() && !splitRange(range, start, end))
        return {};
    for (const IKV_DatabaseObjectPtr& field : db::collectionObjects(reg, L"Bitfields")) {
        // A range decides alone and the name is then ignored. "0-7" needs StartBit "0" and EndBit
        // "7"; the first match in the collection's order is taken.
        const bool match = range.empty() ? propertyIs(field, L"Name", name)
                                         : propertyIs(field, L"StartBit", start) && propertyIs(field, L"EndBit", end);
        if (match)
            return field;
    }
    return {};
}

// Null stands for a record that could not be resolved; database errors pass through to loadTable,
// which counts them the same way.
ztk::auto_ptr<KavrelCtrls::Register> resolve(const CSV::Record& record, const ColumnIndex& columns, const ChipMap& chips,
                                             const ChipChoice& choice)
{
    const ChipInfo* chip = choice.chipOf(chips, columns.cell(record, kChipId));
    if (!chip)
        return {};
    const IKV_DatabaseObjectPtr reg = findRegister(*chip, record, columns);
    const IKV_DatabaseObjectPtr object = reg ? findBitfield(reg, record, columns) : IKV_DatabaseObjectPtr();
    if (!object)
        return {};
    ztk::auto_ptr<KavrelCtrls::Register> entry(new KavrelCtrls::Register(object, chip->accessor, chip->component));
    // With the column present an empty cell is stored too; without it the property is not set at
    // all.
    if (columns.has(kValue))
        entry->setDynamicProperty("SavedValue", columns.cell(record, kValue).c_str());
    return entry;
}

// Called with at least one unresolved record, so equal numbers mean that none was found. The total
// leaves out the header row.
void reportUnresolved(size_t unresolved, size_t total, LoadDialogs& dialogs)
{
    if (unresolved == total)
        dialogs.showWarning(
            (boost::format("None of the registers (%1% in total) could be recognized for the selected component.") % total)
                .str() +
            kUnrecognizedCause);
    else
        dialogs.showWarning(
            (boost::format("%1% registers out of %2% couldn't be recognized for the selected component.") % unresolved %
             total)
                .str() +
            kUnrecognizedCause);
}

bool loadTable(RegisterSheet& document, const IKV_ProjectPtr& project, LoadDialogs& dialogs)
{
    CSV::Table table = readTable(document.getPath().c_str());
    // Returns before the chips are collected, so an empty file loads even without a chip in the
    // project.
    if (table.empty())
        return true;
    ChipMap chips = collectChips(project);
    acceptOlderLayout(table);
    const ColumnIndex columns(table.front());
    checkHeader(columns);
    // Left as it is, this choice gives every record the first chip, which fits the case without a
    // "ChipID" column.
    ChipChoice choice;
    if (columns.has(kChipId))
        choice = chooseByChipId(table, columns, chips, dialogs);
    else if (chips.size() > 1)
        chooseByUser(project, chips, dialogs);
    // Done after the choice, so that registers are read from the database only for chips that
    // remain. An error here ends the load, unlike one in a row below.
    for (auto& chip : chips)
        chip.second->lookup = new RegisterSheet::RegisterLookup(chip.second->component);

    KavrelCtrls::RegisterEntryCollection::Registers entries;
    size_t unresolved = 0;
    for (size_t row = 1; row < table.size(); ++row) {
        try {
            if (ztk::auto_ptr<KavrelCtrls::Register> entry = resolve(table[row], columns, chips, choice))
                entries.push_back(entry);
            else
                ++unresolved;
        } catch (...) {
            ++unresolved;
        }
    }
    // Also reached when no record resolved: the document is then left without registers and the
    // result is false.
    document.registers().setRegisters(entries);
    if (unresolved == 0)
        return true;
    reportUnresolved(unresolved, table.size() - 1, dialogs);
    return unresolved < table.size() - 1;
}

} // namespace

bool loadCsv(RegisterSheet& document, const IKV_ProjectPtr& project, LoadDialogs& dialogs)
{
    try {
        return loadTable(document, project, dialogs);
    } catch (const LoadEnded&) {
        return false;
    } catch (...) {
        std::string text;
        // Has to be called inside the handler, while the exception is still the current one.
        const bool known = currentExceptionText(text);
        const std::string path = document.getPath().c_str();
        dialogs.showError(known ? (boost::format("File '%1%'.\n%2%") % path % text).str()
                                : (boost::format("File '%1%'.\nUnknown Error.") % path).str());
        return false;
    }
}

} // namespace RegisterDocument

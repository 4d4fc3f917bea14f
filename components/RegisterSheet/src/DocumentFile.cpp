/*
 * Turns the document into CSV text and puts it in place of the document's file. saveCsv has
 * fillCsvTable build the table: csvColumns gives the header, and cellOf then gives one cell per
 * column and entry, so each record has the header's length and order. The two are tied by the
 * column names: csvColumns renames grid names to file names and cellOf tests for the file names,
 * so a name changed in one must change in the other. The whole text exists before the file is
 * opened, so an error while reading the database comes before anything is written.
 */
#include "DocumentFile.h"

#include "DocumentSpecialProperty.h"
#include "ERegisterSheet.h"

#include "RegisterSheet/DocumentConverter.h"
#include "RegisterSheet/ReplacingFile.h"

#include <algorithm>
#include <memory>

namespace RegisterDocument {

namespace {

// DocumentLoad.cpp spells the same names for reading; a file saved here loads only while both sets
// agree.
const char* const kRegisterName = "RegisterName";
const char* const kBitfieldName = "BitfieldName";
const char* const kRegisterAddress = "RegisterAddress";
const char* const kBitfield = "Bitfield";
const char* const kValue = "Value";
const char* const kChipId = "ChipID";

// Success codes other than S_OK, such as S_FALSE, pass; only a failure becomes a _com_error.
void check(HRESULT result)
{
    if (FAILED(result))
        _com_issue_error(result);
}

// The "Name" or "Address" of the register a bit field belongs to; empty when it has none.
std::string ownerProperty(const KavrelCtrls::Register& field, const wchar_t* name)
{
    // The false makes the smart pointer adopt the reference from get() instead of adding one.
    const IKV_DatabaseObjectPtr object(field.getDBObject().get(), false);
    if (!object)
        _com_issue_error(E_POINTER);
    IKV_DatabaseObjectPtr owner;
    check(object->GetReferencedObject(_bstr_t(L"Register"), &owner));
    BSTR value = nullptr;
    check(owner->GetProperty(_bstr_t(name), &value));
    // Adopts the BSTR, which is freed on return. The length test below also covers a null BSTR,
    // from which no std::string may be built.
    const _bstr_t held(value, false);
    return held.length() ? static_cast<const char*>(held) : "";
}

std::string databaseText(const KavrelCtrls::Register& entry, const char* name)
{
    return entry.getDatabaseProperty(name, ztk::string()).c_str();
}

std::string cellOf(const std::string& column, const ztk::auto_ptr<KavrelCtrls::Register>& entry)
{
    ztk::string computed;
    // A column answered here never reaches the name tests below.
    if (documentSpecialProperty(column, computed, entry))
        return computed.c_str();
    const KavrelCtrls::Register& item = *entry;
    // A bit field's record carries its register's name and address, by which the load finds the
    // register again.
    if (column == kRegisterName)
        return item.isRegister() ? databaseText(item, "Name") : ownerProperty(item, L"Name");
    if (column == kBitfieldName)
        return item.isBitfield() ? databaseText(item, "Name") : std::string();
    if (column == kRegisterAddress)
        return item.isRegister() ? databaseText(item, "Address") : ownerProperty(item, L"Address");
    // The file's "Value" is the saved value; the load puts it back into the same "SavedValue"
    // property.
    if (column == kValue)
        return item.getDynamicProperty("SavedValue", ztk::string()).c_str();
    return item.getAllValueString(column.c_str()).c_str();
}

// A column already present keeps its place. A missing one goes right behind the previous one, or
// to the front when that is null or absent.
void insertAfter(std::vector<std::string>& columns, const char* name, const char* previous)
{
    if (std::find(columns.begin(), columns.end(), name) != columns.end())
        return;
    const auto before = previous ? std::find(columns.begin(), columns.end(), previous) : columns.end();
    columns.insert(before == columns.end() ? columns.begin() : before + 1, name);
}

} // namespace

std::vector<std::string> csvColumns(const RegisterSheet::Headers& headers, unsigned projectChips)
{
    std::vector<std::string> columns;
    for (const auto& header : headers) {
        const std::string name = header->name.c_str();
        if (name == "Name") {
            columns.push_back(kRegisterName);
            columns.push_back(kBitfieldName);
        } else if (name == "Address") {
            columns.push_back(kRegisterAddress);
        } else if (name == "SavedValue") {
            // The grid's own "Value" is dropped below because this column takes that name in the
            // file.
            columns.push_back(kValue);
        } else if (name != "Value") {
            columns.push_back(name);
        }
    }
    // Each call relies on the one before it having placed its column. Headers "Bitfield", "Name"
    // give Bitfield, RegisterName, BitfieldName; the address then goes behind BitfieldName and
    // Value behind Bitfield: Bitfield, Value, RegisterName, BitfieldName, RegisterAddress.
    insertAfter(columns, kRegisterName, nullptr);
    insertAfter(columns, kBitfieldName, kRegisterName);
    insertAfter(columns, kRegisterAddress, kBitfieldName);
    insertAfter(columns, kBitfield, kRegisterAddress);
    insertAfter(columns, kValue, kBitfield);
    if (projectChips > 1 && std::find(columns.begin(), columns.end(), kChipId) == columns.end())
        columns.push_back(kChipId);
    return columns;
}

void fillCsvTable(const RegisterSheet& document, unsigned projectChips, kcl::CSV::Table& table)
{
    table.clear();
    const std::vector<std::string> columns = csvColumns(document.headers(), projectChips);
    table.push_back(columns);
    KavrelCtrls::RegisterEntryCollection::Registers registers;
    document.registers().getRegisters(registers);
    for (const auto& entry : registers) {
        kcl::CSV::Record record;
        for (const std::string& column : columns)
            record.push_back(cellOf(column, entry));
        table.push_back(std::move(record));
    }
}

bool saveCsv(const RegisterSheet& document, unsigned projectChips)
{
    kcl::CSV::Table table;
    fillCsvTable(document, projectChips, table);
    const std::string text = kcl::CSV::encode(table);
    // Declared outside the try blocks because the two steps fail differently: opening gives false,
    // writing or committing throws.
    std::unique_ptr<::RegisterSheet::ReplacingFile> file;
    try {
        file = std::make_unique<::RegisterSheet::ReplacingFile>(document.getPath().c_str(), "wb", "");
    } catch (const ::RegisterSheet::DocumentConverter::Error&) {
        return false;
    }
    try {
        file->write(text, "");
        file->commit("", "");
    } catch (const ::RegisterSheet::DocumentConverter::Error&) {
        throw ERegisterSheet(ERegisterSheet::WriteFailed);
    }
    return true;
}

} // namespace RegisterDocument

/*
 * Turns a saved register sheet into a CSV table. sourceKindOf picks the format from the file
 * extension, and the three convert functions run one shared sequence of import, buildTable and
 * writeTable that differs only in the importer. The entries built by the importer are the only
 * data passed between the stages, each pairing a database object with its saved value. The target
 * is not touched until import and table have succeeded. The throwing helpers and readWholeFile
 * defined here also serve the format importers.
 */
#include "RegisterSheet/DocumentConverter.h"

#include "ConverterTexts.h"
#include "RegisterSheet/DatabaseCalls.h"
#include "RegisterSheet/ReplacingFile.h"

#include <boost/format.hpp>

#include <cstdio>
#include <cstring>
#include <memory>

namespace RegisterSheet {

namespace texts {

void fail(const char* text)
{
    throw DocumentConverter::Error(text);
}

void fail(const char* text, const std::string& path)
{
    throw DocumentConverter::Error(boost::str(boost::format(text) % path));
}

} // namespace texts

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The file name's part from its last dot on, as the run time's path splitter gives it.
std::string extensionOf(const std::string& path)
{
    // Cutting at the last separator first keeps a dot in a folder name out: "v1.2\sheet" gives no
    // extension, while "C:sheet.kvd" gives ".kvd".
    const std::size_t nameStart = path.find_last_of("\\/:");
    const std::string name = nameStart == std::string::npos ? path : path.substr(nameStart + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The register's own property for a register, its "Register" reference's for a bit field
// (empty when that lookup fails), empty for anything else.
std::string registerProperty(const DocumentConverter::EntryPtr& entry, const char* name)
{
    // The two branches differ in how they reach the property: a register is read directly, while a
    // bit field goes through its reference and needs the catch, since those calls throw on
    // failure.
    if (DocumentConverter::isRegister(entry->object))
        return DocumentConverter::getStringProperty(entry->object, name, "");
    if (DocumentConverter::isBitfield(entry->object)) {
        try {
            return db::ansi(db::property(db::referencedObject(entry->object, L"Register"), name));
        } catch (...) {
        }
    }
    return {};
}

// Gives "3" for a field whose StartBit and EndBit are both 3, and "0-7" for bits 0 to 7. A missing
// or unreadable bound counts as 0, and a register gives an empty text.
std::string bitRange(const DocumentConverter::EntryPtr& entry)
{
    if (!DocumentConverter::isBitfield(entry->object))
        return {};
    const unsigned start = DocumentConverter::getUnsignedProperty(entry->object, "StartBit", 0);
    const unsigned end = DocumentConverter::getUnsignedProperty(entry->object, "EndBit", 0);
    if (start == end)
        return boost::str(boost::format("%1%") % start);
    return boost::str(boost::format("%1%-%2%") % start % end);
}

using Importer = void (*)(const std::string&, const _bstr_t&, DocumentConverter::EntryList&);

// The order matters: writing comes last, so an importer's Error leaves an existing target as it
// was. The entries live only for this call, so a partly filled list is dropped on failure.
void convert(Importer import, const std::string& source, const std::string& target, const _bstr_t& chipUid)
{
    DocumentConverter::EntryList entries;
    import(source, chipUid, entries);
    const kcl::CSV::Table table = DocumentConverter::buildTable(entries);
    DocumentConverter::writeTable(target, table);
}

} // namespace

DocumentConverter::SourceKind DocumentConverter::sourceKindOf(const std::string& path)
{
    // The extension includes its dot and is compared without regard to case, so "A.KVD" is Text3.
    // A path without an extension is Unknown.
    const std::string extension = extensionOf(path);
    if (_stricmp(extension.c_str(), ".kvd") == 0)
        return Text3;
    if (_stricmp(extension.c_str(), ".Kavrel") == 0)
        return Xml5;
    if (_stricmp(extension.c_str(), ".Registers-Kavrel6") == 0)
        return Xml6;
    return Unknown;
}

void DocumentConverter::convertText3(const std::string& source, const std::string& target, const _bstr_t& chipUid)
{
    convert(importText3, source, target, chipUid);
}

void DocumentConverter::convertXml5(const std::string& source, const std::string& target, const _bstr_t& chipUid)
{
    convert(importXml5, source, target, chipUid);
}

void DocumentConverter::convertXml6(const std::string& source, const std::string& target, const _bstr_t& chipUid)
{
    convert(importXml6, source, target, chipUid);
}

kcl::CSV::Table DocumentConverter::buildTable(EntryList entries)
{
    // The header is the first row, so a table without entries still has it. Each data row must
    // keep the same five columns in this order.
    kcl::CSV::Table table{{"RegisterName", "BitfieldName", "RegisterAddress", "Bitfield", "Value"}};
    for (const EntryPtr& entry : entries) {
        const bool bitfield = isBitfield(entry->object);
        // A register leaves the BitfieldName and Bitfield columns empty. A bit field fills them
        // and takes RegisterName and RegisterAddress from the register it refers to.
        table.push_back({registerProperty(entry, "Name"),
                         bitfield ? getStringProperty(entry->object, "Name", "") : std::string(),
                         registerProperty(entry, "Address"), bitRange(entry), entry->value});
    }
    return table;
}

void DocumentConverter::writeTable(const std::string& path, const kcl::CSV::Table& table)
{
    // Binary mode writes the encoded bytes as they are, without the run time's newline
    // translation.
    ReplacingFile file(path, "wb", texts::kFailedToOpenFile);
    file.write(kcl::CSV::encode(table), texts::kFailedToWriteFile);
    file.commit(texts::kFailedToWriteFile, texts::kFailedToOpenFile);
}

std::vector<char> DocumentConverter::readWholeFile(const std::string& path)
{
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        texts::fail(texts::kFileNotFound, path);
    // The 64-bit seek and tell keep sizes beyond the range of a 32-bit long correct.
    if (_fseeki64(file.get(), 0, SEEK_END) != 0)
        texts::fail(texts::kErrorReadingFile, path);
    const long long size = _ftelli64(file.get());
    if (size < 0)
        texts::fail(texts::kErrorReadingFile, path);
    // An empty file needs its own test: fread of a zero-sized item returns 0 and would be reported
    // below as a reading error.
    if (size == 0)
        texts::fail(texts::kFileIsEmpty);
    std::vector<char> bytes(static_cast<std::size_t>(size));
    // The whole file is read as a single item, so fread returns 1 only when every byte arrived and
    // a short read counts as an error.
    if (_fseeki64(file.get(), 0, SEEK_SET) != 0 || std::fread(bytes.data(), bytes.size(), 1, file.get()) != 1)
        texts::fail(texts::kErrorReadingFile, path);
    return bytes;
}

} // namespace RegisterSheet

// The ".kvd" text format: one register per line, "DUMMY 000 <name> <address> RW [Marked:] <value>",
// numbers in hexadecimal without prefix.
#include "ConverterTexts.h"
#include "RegisterSheet/DatabaseCalls.h"
#include "RegisterSheet/RegisterLookup.h"
#include "RegisterSheet/ReplacingFile.h"

#include <kcl/Conversions.h>
#include <kcl/TextScan.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace RegisterSheet {
namespace {

// Lines are read in pieces of at most this many bytes less one; a name field as large holds
// any name a piece can carry.
constexpr int kLineBuffer = 4096;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct Line {
    std::string name;
    unsigned address = 0;
    std::string value;
};

// The line's fields, or false when it is not of the format.
bool parseLine(const char* text, Line& line)
{
    char name[kLineBuffer];
    const char* at = text;
    if (!kcl::parseToken(at, nullptr, 0, &at) || !kcl::parseToken(at, nullptr, 0, &at) ||
        !kcl::parseToken(at, name, sizeof name, &at) || !DocumentConverter::parseBareHex(at, &at, &line.address) ||
        !kcl::parseToken(at, nullptr, 0, &at))
        return false;
    line.name = name;
    kcl::parseMarkedKeyword(at, &at);
    unsigned value = 0;
    if (DocumentConverter::parseBareHex(at, nullptr, &value))
        line.value = kcl::toString(value, true);
    return true;
}

std::string withUnderscores(std::string name)
{
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// The register at the line's address when its name is the line's, else its bit field of that
// name (any case). The writer puts underscores for spaces, so that form matches too, after
// the exact one.
IKV_DatabaseObjectPtr resolve(const DocumentConverter::RegisterLookup& lookup, const Line& line)
{
    const IKV_DatabaseObjectPtr reg = lookup.findByAddress(line.address);
    if (!reg)
        return nullptr;
    const std::string registerName = db::ansi(db::property(reg, L"Name"));
    if (registerName == line.name)
        return reg;
    if (IKV_DatabaseObjectPtr bitfield = lookup.findBitfield(line.address, line.name))
        return bitfield;
    if (withUnderscores(registerName) == line.name)
        return reg;
    return lookup.findBitfield(line.address, line.name, true);
}

unsigned addressForText3(const IKV_DatabaseObjectPtr& object)
{
    if (DocumentConverter::isBitfield(object))
        return static_cast<unsigned>(
            kcl::toUnsigned32(db::ansi(db::property(db::referencedObject(object, L"Register"), L"Address"))));
    return DocumentConverter::getUnsignedProperty(object, "Address", 0);
}

} // namespace

bool DocumentConverter::parseBareHex(const char* text, const char** next, unsigned* value)
{
    const char* at = text;
    kcl::skipBlanks(at, &at);
    if (!kcl::isHexDigit(*at))
        return false;
    unsigned number = 0;
    for (; kcl::isHexDigit(*at); ++at)
        number = number * 16 + static_cast<unsigned>(kcl::isDecimalDigit(*at) ? *at - '0' : kcl::toUpperChar(*at) - 'A' + 10);
    if (kcl::isIdentifierChar(*at))
        return false;
    if (next)
        *next = at;
    if (value)
        *value = number;
    return true;
}

void DocumentConverter::importText3(const std::string& path, const _bstr_t& chipUid, EntryList& entries)
{
    const RegisterLookup lookup(db::objectOf(db::database(), chipUid));
    const File file(std::fopen(path.c_str(), "rt"));
    if (!file)
        texts::fail(texts::kFailedToOpenFile);

    char buffer[kLineBuffer];
    int linesOfFormat = 0;
    std::size_t appended = 0;
    while (std::fgets(buffer, sizeof buffer, file.get())) {
        if (kcl::isRestBlank(buffer))
            continue;
        Line line;
        if (!parseLine(buffer, line))
            texts::fail(linesOfFormat == 0 ? texts::kNotKavrel3File : texts::kUnrecognizedData);
        ++linesOfFormat;
        try {
            if (const IKV_DatabaseObjectPtr object = resolve(lookup, line)) {
                entries.push_back(boost::shared_ptr<Entry>(new Entry{object, line.value}));
                ++appended;
            }
        } catch (...) {
        }
    }
    if (appended == 0)
        texts::fail(texts::kNoRegistersExtracted);
}

void DocumentConverter::writeText3(const std::string& path, const EntryList& entries)
{
    ReplacingFile file(path, "wt", texts::kCouldNotOpenFile);
    for (const EntryPtr& entry : entries) {
        const std::string name = withUnderscores(getStringProperty(entry->object, "Name", ""));
        const unsigned address = addressForText3(entry->object);
        const auto value = entry->value.empty() ? 0u : static_cast<unsigned>(kcl::toUnsigned32(entry->value));
        if (std::fprintf(file.get(), "DUMMY 000 %s %X RW %X\n", name.c_str(), address, value) < 0)
            texts::fail(texts::kFailedToWriteFileStop);
    }
    file.commit(texts::kFailedToWriteFileStop, texts::kCouldNotOpenFile);
}

} // namespace RegisterSheet

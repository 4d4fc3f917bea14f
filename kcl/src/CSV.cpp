/*
 * Turns CSV text into a table of string records and back, and edits such a table by column. Record
 * 0 is the header: the column methods look a name up there and apply its index to the records
 * below. Decoding runs from decode to decodeRecord, once per record, then to decodeField for each
 * field, and ends with verify. The editing methods do not call verify, so a table built by hand
 * needs records as long as its header.
 */
#include "kcl/CSV.h"

#include <boost/format.hpp>

#include <algorithm>

namespace kcl {
namespace {

const char kFieldSeparator = ',';
const char kQuote = '"';
const char* const kRecordSeparator = "\r\n";

[[noreturn]] void fail(const std::string& text)
{
    throw CSV::Error(text);
}

// The byte is shown as the signed 8-bit value widened to 32 bits: 0x80 and above print as
// 0xffffff80 and up.
[[noreturn]] void failDecoding(const char* rule, char byte, int offset)
{
    fail(boost::str(boost::format(std::string("Decoding eror: ") + rule + ".\n Character: %1$#2x, Offset: %2%")
                    % static_cast<int>(static_cast<signed char>(byte)) % offset));
}

[[noreturn]] void failNoSuchColumn(const std::string& name)
{
    fail(boost::str(boost::format("Table header name '%1%' does not exist") % name));
}

// These characters end an unquoted field or have a special meaning in decodeRecord, so a value
// holding one can be read back only when it is quoted.
bool needsQuotes(char c)
{
    return c == kFieldSeparator || c == kQuote || c == '\r' || c == '\n';
}

const CSV::Record& header(const CSV::Table& table)
{
    return table.front();
}

void requireNotEmpty(const CSV::Table& table)
{
    if (table.empty())
        fail("Table is empty");
}

} // namespace

// Line ends go between records, not after the last one: two records of two fields become a,b then
// CRLF then 1,2 with nothing behind it.
std::string CSV::encode(const Table& table)
{
    std::string text;
    for (std::size_t r = 0; r < table.size(); ++r) {
        if (r > 0)
            text += kRecordSeparator;
        const Record& record = table[r];
        for (std::size_t f = 0; f < record.size(); ++f) {
            if (f > 0)
                text += kFieldSeparator;
            text += encodeField(record[f]);
        }
    }
    return text;
}

// A plain value passes through unchanged. Otherwise the value is wrapped in quotes and each quote
// inside is doubled, so a"b becomes "a""b", which decodeField reverses.
std::string CSV::encodeField(const std::string& value)
{
    if (std::none_of(value.begin(), value.end(), needsQuotes))
        return value;
    std::string field(1, kQuote);
    for (const char c : value) {
        if (c == kQuote)
            field += kQuote;
        field += c;
    }
    field += kQuote;
    return field;
}

// Relies on decodeRecord having checked the closing quote: the first and last characters are
// dropped unseen, then each doubled quote shrinks to one, so "a""b" gives a"b. A field that does
// not begin with a quote is returned as it is.
std::string CSV::decodeField(const std::string& field)
{
    if (field.empty() || field.front() != kQuote)
        return field;
    const std::string inner = field.substr(1, field.size() >= 2 ? field.size() - 2 : 0);
    std::string value;
    value.reserve(inner.size());
    for (std::size_t i = 0; i < inner.size(); ++i) {
        value += inner[i];
        if (inner[i] == kQuote && i + 1 < inner.size() && inner[i + 1] == kQuote)
            ++i;
    }
    return value;
}

// Reads one record starting at pos and returns where the next one starts, or -1 when the text
// already ends at pos. The text must be null-terminated, since the terminator is the only end
// mark.
int CSV::decodeRecord(Record& record, const char* text, int pos)
{
    record.clear();
    int start = pos;
    int i = pos;
    bool quoted = false;
    const auto appendField = [&](int end) {
        record.push_back(decodeField(std::string(text + start, text + end)));
    };
    for (;;) {
        const char c = text[i];
        if (quoted) {
            if (c == kQuote) {
                // A doubled quote is data. Stepping over both characters keeps the second from
                // being taken for the closing quote.
                if (text[i + 1] == kQuote) {
                    i += 2;
                    continue;
                }
                quoted = false;
                const char after = text[i + 1];
                // The second character ahead is read only after a '\r', so the lookahead cannot
                // pass the terminator.
                const bool endsRecord = after == '\r' && text[i + 2] == '\n';
                if (after != kFieldSeparator && after != '\0' && !endsRecord)
                    failDecoding("expecting end of field or end of record", after, i + 1);
            } else if (c == '\0') {
                failDecoding("ending quote is missing", c, i);
            }
            ++i;
            continue;
        }
        switch (c) {
        case kQuote:
            if (i != start)
                failDecoding("field should be quoted", c, i);
            quoted = true;
            ++i;
            break;
        case kFieldSeparator:
            appendField(i);
            start = ++i;
            break;
        case '\r':
            if (text[i + 1] != '\n')
                failDecoding("expecting end of record", text[i + 1], i + 1);
            appendField(i);
            return i + 2;
        case '\n':
            failDecoding("field should be quoted", c, i);
        case '\0':
            // Nothing was read since pos, so there is no further record. For a CRLF the first call
            // returns 3 and the second ends here, which is why a final line end adds no empty
            // record.
            if (i == pos)
                return -1;
            appendField(i);
            return i;
        default:
            ++i;
        }
    }
}

void CSV::decode(Table& table, const char* text)
{
    table.clear();
    Record record;
    for (int pos = decodeRecord(record, text, 0); pos != -1; pos = decodeRecord(record, text, pos))
        table.push_back(record);
    // Runs after the table is filled, so when it throws the table still holds the decoded records.
    verify(table);
}

// An empty table passes. Otherwise the header needs at least one field and the other records must
// match its count: under a three-field header, a record of two fails with its index in the
// message.
void CSV::verify(const Table& table)
{
    if (table.empty())
        return;
    const std::size_t expected = header(table).size();
    if (expected == 0)
        fail("CSV Table verification error: Zero record field count.\nRecord index: 0.");
    for (std::size_t r = 1; r < table.size(); ++r) {
        if (table[r].size() != expected)
            fail(boost::str(boost::format("CSV Table verification error: Record field count mismatch.\n"
                                          "Expected count: %1%, Actual count: %2%, Record index: %3%")
                            % expected % table[r].size() % r));
    }
}

bool CSV::hasColumn(const Table& table, const std::string& name)
{
    return !table.empty() && std::find(header(table).begin(), header(table).end(), name) != header(table).end();
}

// With duplicate names the first one wins. An empty table gives the same error as an unknown name.
unsigned CSV::getColumnIndex(const Table& table, const std::string& name)
{
    if (!table.empty()) {
        const Record& names = header(table);
        const auto found = std::find(names.begin(), names.end(), name);
        if (found != names.end())
            return static_cast<unsigned>(found - names.begin());
    }
    failNoSuchColumn(name);
}

// Index -1 appends, and on an empty table creates the header. Other indexes must name an existing
// column, which the new one pushes right: with three columns 0 to 2 are accepted, and adding at
// the end takes -1. The records below the header receive empty values.
void CSV::insertColumn(Table& table, const std::string& name, int index)
{
    if (hasColumn(table, name))
        fail(boost::str(boost::format("Table header name '%1%' already exist") % name));
    if (index == -1) {
        if (table.empty()) {
            table.push_back(Record{name});
            return;
        }
        table.front().push_back(name);
        for (std::size_t r = 1; r < table.size(); ++r)
            table[r].emplace_back();
        return;
    }
    if (index < 0 || table.empty() || static_cast<std::size_t>(index) >= header(table).size())
        fail("Invalid insert index");
    table.front().insert(table.front().begin() + index, name);
    for (std::size_t r = 1; r < table.size(); ++r)
        table[r].insert(table[r].begin() + index, std::string());
}

void CSV::renameColumn(Table& table, const std::string& oldName, const std::string& newName)
{
    table.front().at(getColumnIndex(table, oldName)) = newName;
}

void CSV::removeColumn(Table& table, const std::string& name)
{
    // The lookup throws for an unknown name before any record is touched.
    const unsigned index = getColumnIndex(table, name);
    for (Record& record : table)
        record.erase(record.begin() + index);
}

void CSV::getColumn(const Table& table, const std::string& name, std::vector<std::string>& values)
{
    // Tested before the lookup, which would otherwise report an empty table as a missing name.
    requireNotEmpty(table);
    getColumn(table, getColumnIndex(table, name), values);
}

void CSV::getColumn(const Table& table, unsigned index, std::vector<std::string>& values)
{
    requireNotEmpty(table);
    if (index >= header(table).size())
        fail(boost::str(boost::format("Table header index (%1%) is out of bounds") % index));
    // Cleared only after the checks, so a failed call leaves the caller's values as they were. The
    // header name is not part of the result.
    values.clear();
    for (std::size_t r = 1; r < table.size(); ++r)
        values.push_back(table[r][index]);
}

} // namespace kcl

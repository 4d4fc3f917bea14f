// Tables of text fields and their CSV text: fields separated by ",", records by CR LF, a field
// holding a comma, a double quote, CR or LF written in double quotes with its quotes doubled.
// Record 0 is the header; its fields name the columns. Every failure throws std::exception
// (kcl::CSV::Error) with the formatted text.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace kcl {

class CSV {
public:
    using Record = std::vector<std::string>;
    using Table = std::vector<Record>;

    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    virtual ~CSV() = default;

    // No line end after the last record; an empty table gives an empty text.
    static std::string encode(const Table& table);
    // Reads up to the first NUL. The table is cleared first; on a decoding error it keeps the
    // records read before the failing one. Verifies the result.
    static void decode(Table& table, const char* text);
    // Every record has as many fields as the header, which has at least one.
    static void verify(const Table& table);

    static bool hasColumn(const Table& table, const std::string& name);
    static unsigned getColumnIndex(const Table& table, const std::string& name);
    // index -1 appends; 0 .. count-1 inserts before that column; an empty field joins every row.
    static void insertColumn(Table& table, const std::string& name, int index);
    static void renameColumn(Table& table, const std::string& oldName, const std::string& newName);
    static void removeColumn(Table& table, const std::string& name);
    // The column's field of every data row, in row order.
    static void getColumn(const Table& table, const std::string& name, std::vector<std::string>& values);
    static void getColumn(const Table& table, unsigned index, std::vector<std::string>& values);

    // The position after the record (its CR LF included), or -1 when no record starts at pos.
    static int decodeRecord(Record& record, const char* text, int pos);
    static std::string encodeField(const std::string& value);
    static std::string decodeField(const std::string& field);
};

} // namespace kcl

// Conversion of the older register files into CSV register documents, and the writers of two
// of those formats. Every item of a file is resolved against the chip database; what does not
// resolve is left out without a message. Failures are thrown: DocumentConverter::Error
// (std::exception) with the texts of ConverterTexts, kcl::EConversion from number texts, and
// _com_error from the database.
#pragma once

#include <CKavrel7Pointers.h>
#include <kcl/CSV.h>

#include <boost/shared_ptr.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace RegisterSheet {

class DocumentConverter {
public:
    // A register ("ObjectType" "Register") or bit field ("Bitfield") of the chip database with
    // its saved value text (empty when the file gives none).
    struct Entry {
        IKV_DatabaseObjectPtr object;
        std::string value;
    };
    using EntryPtr = boost::shared_ptr<Entry>;
    using EntryList = std::vector<EntryPtr>;

    // The values are those of the convert dialog.
    enum SourceKind { Unknown = 0, Text3 = 1, Xml5 = 2, Xml6 = 3 };

    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // One chip's registers by address; declared in RegisterLookup.h.
    class RegisterLookup;

    virtual ~DocumentConverter() = default;

    // By extension, ignoring case: ".kvd", ".Kavrel", ".Registers-Kavrel6".
    static SourceKind sourceKindOf(const std::string& path);

    // Import, table, write; the target is replaced only when all of it was written.
    static void convertText3(const std::string& source, const std::string& target, const _bstr_t& chipUid);
    static void convertXml5(const std::string& source, const std::string& target, const _bstr_t& chipUid);
    // The chip comes from the file; chipUid is not used.
    static void convertXml6(const std::string& source, const std::string& target, const _bstr_t& chipUid);

    // Each appends the file's resolved entries; none resolved: "No registers extracted".
    static void importText3(const std::string& path, const _bstr_t& chipUid, EntryList& entries);
    static void importXml5(const std::string& path, const _bstr_t& chipUid, EntryList& entries);
    static void importXml6(const std::string& path, const _bstr_t& chipUid, EntryList& entries);

    // The target is written beside its place and replaces it only once complete.
    static void writeText3(const std::string& path, const EntryList& entries);
    static void writeXml5(const std::string& path, const EntryList& entries);

    // Columns "RegisterName", "BitfieldName", "RegisterAddress", "Bitfield", "Value".
    static kcl::CSV::Table buildTable(EntryList entries);
    static void writeTable(const std::string& path, const kcl::CSV::Table& table);
    // The whole file, no NUL added.
    static std::vector<char> readWholeFile(const std::string& path);

    // The property's text in the ANSI code page, or the default when the object lacks it or
    // any call fails.
    static std::string getStringProperty(const IKV_DatabaseObjectPtr& object, const char* name,
                                         const std::string& defaultValue);
    // The property as decimal or "0x" hexadecimal text; the default as above, and for a text
    // that is no number.
    static unsigned getUnsignedProperty(const IKV_DatabaseObjectPtr& object, const char* name, unsigned defaultValue);
    static bool isRegister(const IKV_DatabaseObjectPtr& object);
    static bool isBitfield(const IKV_DatabaseObjectPtr& object);

    // Hexadecimal digits without prefix after blanks, not followed by a letter, digit or
    // underscore; 32-bit wrap. next and value change only on success.
    static bool parseBareHex(const char* text, const char** next, unsigned* value);
};

} // namespace RegisterSheet

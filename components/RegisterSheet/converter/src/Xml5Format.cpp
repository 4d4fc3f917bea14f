// The ".Kavrel" XML format: root "KavrelDocument", one "register" element per entry with the
// children name, address, saved_value, bit_start, bit_end, bit_size, word_size and type.
#include "ConverterTexts.h"
#include "RegisterSheet/DatabaseCalls.h"
#include "RegisterSheet/RegisterLookup.h"
#include "RegisterSheet/ReplacingFile.h"

#include <ZXml/ZXml.h>
#include <kcl/Conversions.h>

#include <cstring>
#include <optional>

namespace RegisterSheet {
namespace {

const char* const kBlanks = "\t\n\r ";
// The names carry their closing semicolon but not the "&", because startsReference begins just
// after it.
const char* const kEntities[] = {"lt;", "gt;", "amp;", "apos;", "quot;"};

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the text at `at` (just after an "&") completes a reference: a predefined entity or
// a decimal or hexadecimal character reference.
bool startsReference(const std::string& text, std::size_t at)
{
    // The position may equal the text's length when "&" is the last character; compare then sees
    // an empty rest and matches nothing.
    for (const char* entity : kEntities) {
        if (text.compare(at, std::strlen(entity), entity) == 0)
            return true;
    }
    if (at >= text.size() || text[at] != '#')
        return false;
    std::size_t i = at + 1;
    // XML allows only a lowercase "x" here, so "#X1F;" counts as no reference.
    const bool hex = i < text.size() && text[i] == 'x';
    if (hex)
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && (hex ? isHex(text[i]) : (text[i] >= '0' && text[i] <= '9')))
        ++i;
    // At least one digit and the semicolon are required: "#x1F;" passes, while "#;" and "#12"
    // without a semicolon do not.
    return i > digits && i < text.size() && text[i] == ';';
}

// The second reading of a document that does not parse: every "&" that starts no reference
// becomes "&amp;", references stay as they are.
std::string escapeBareAmpersands(const std::vector<char>& bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    std::string escaped;
    escaped.reserve(text.size());
    // For example, "A & B &lt; C" becomes "A &amp; B &lt; C": the first "&" is followed by a
    // space, the second by "lt;".
    for (std::size_t i = 0; i < text.size(); ++i) {
        escaped += text[i];
        if (text[i] == '&' && !startsReference(text, i + 1))
            escaped += "amp;";
    }
    return escaped;
}

// A parse failure comes back as null and not as an exception, so loadDocument can try again with
// changed text.
ZXml::DocumentPtr parse(const void* bytes, std::size_t count)
{
    try {
        return ZXml::Document::makeFromBuffer(bytes, count);
    } catch (const ztk::exception&) {
    } catch (const std::exception&) {
    }
    return ZXml::DocumentPtr();
}

ZXml::DocumentPtr loadDocument(const std::string& path)
{
    const std::vector<char> bytes = DocumentConverter::readWholeFile(path);
    // The bytes are tried unchanged first, because escaping would alter a document that already
    // parses, such as one with a bare "&" in a CDATA section.
    ZXml::DocumentPtr document = parse(bytes.data(), bytes.size());
    if (!document) {
        const std::string second = escapeBareAmpersands(bytes);
        document = parse(second.data(), second.size());
    }
    if (!document)
        texts::fail(texts::kCannotLoadXml, path);
    return document;
}

// A missing child and one holding only blanks both give an empty text, so callers cannot tell them
// apart.
std::string childText(const ZXml::NodePtr& element, const char* name)
{
    const ZXml::NodePtr child = element->findChild(name, false);
    if (!child)
        return {};
    ztk::string text = child->getValue();
    text.trim(kBlanks);
    return text;
}

std::optional<unsigned> numberOf(const std::string& text)
{
    try {
        return static_cast<unsigned>(kcl::toUnsigned32(text));
    } catch (...) {
        return std::nullopt;
    }
}

// The trimmed child texts of one element, not yet checked: the address is converted in resolve,
// and the value goes into the entry as it stands.
struct RegisterElement {
    std::string name;
    std::string address;
    std::string type;
    std::string value;
};

// Null when the element names nothing of the chip; other database failures pass.
IKV_DatabaseObjectPtr resolve(const DocumentConverter::RegisterLookup& lookup, const RegisterElement& element)
{
    const IKV_DatabaseObjectPtr reg = lookup.findByAddressText(element.address);
    if (!reg)
        return nullptr;
    // The dereference holds because findByAddressText has converted the same text with the same
    // function and would have given null had that failed.
    const unsigned address = *numberOf(element.address);
    // Type "0" accepts the register itself, by its exact name, and otherwise goes on to the bit
    // fields. Any other type, an empty one included, searches only the bit fields, so an element
    // without a type is not matched to the register.
    if (element.type == "0") {
        std::string registerName;
        try {
            registerName = db::ansi(db::property(reg, L"Name"));
        } catch (...) {
            // A name that cannot be read skips just this element, whereas a database error in
            // findBitfield leaves the import.
            return nullptr;
        }
        if (registerName == element.name)
            return reg;
    }
    return lookup.findBitfield(address, element.name);
}

void addChild(const ZXml::NodePtr& parent, const char* name, const std::string& text)
{
    const ZXml::NodePtr child = ZXml::makeElement(name);
    child->setValue(text);
    parent->addChild(child, true);
}

std::string decimal(unsigned long value)
{
    return kcl::toString(value, false);
}

// Builds the element completely before returning it, and throws when a strict conversion or
// database call fails; writeXml5 then leaves out that entry.
ZXml::NodePtr registerElement(const DocumentConverter::EntryPtr& entry)
{
    const IKV_DatabaseObjectPtr& object = entry->object;
    const bool bitfield = DocumentConverter::isBitfield(object);
    const IKV_DatabaseObjectPtr reg = bitfield ? db::referencedObject(object, L"Register") : object;

    const ZXml::NodePtr element = ZXml::makeElement("register");
    addChild(element, "name", DocumentConverter::getStringProperty(object, "Name", ""));
    // A bit field has no address of its own here and takes its register's, where a failure throws.
    // A register's own address falls back to 0.
    addChild(element, "address", decimal(bitfield ? kcl::toUnsigned32(db::ansi(db::property(reg, L"Address")))
                                                  : DocumentConverter::getUnsignedProperty(object, "Address", 0)));
    // Without a value the child is left out altogether, and importXml5 reads that back as an empty
    // value.
    if (!entry->value.empty())
        addChild(element, "saved_value", decimal(kcl::toUnsigned32(entry->value)));
    std::string bitSize;
    std::string wordSize;
    if (bitfield) {
        // A missing bound counts as 0, but text that is no number throws, unlike in
        // getUnsignedProperty.
        const unsigned long start = kcl::toUnsigned32(DocumentConverter::getStringProperty(object, "StartBit", "0"));
        const unsigned long end = kcl::toUnsigned32(DocumentConverter::getStringProperty(object, "EndBit", "0"));
        addChild(element, "bit_start", decimal(start));
        addChild(element, "bit_end", decimal(end));
        // Both bounds belong to the field, hence the added 1: bits 4 to 7 give 7 - 4 + 1 = 4.
        bitSize = decimal(static_cast<unsigned>(end - start + 1));
        wordSize = decimal(kcl::toUnsigned32(db::ansi(db::property(reg, L"BitSize"))));
    } else {
        // A register fills its whole word, so both sizes are its BitSize, or 0 when that cannot be
        // read.
        bitSize = wordSize = decimal(DocumentConverter::getUnsignedProperty(object, "BitSize", 0));
    }
    addChild(element, "bit_size", bitSize);
    addChild(element, "word_size", wordSize);
    addChild(element, "type", bitfield ? "1" : "0");
    return element;
}

} // namespace

// Checks the document before it touches the database, so an unreadable or foreign file is reported
// as such even when the chip cannot be found.
void DocumentConverter::importXml5(const std::string& path, const _bstr_t& chipUid, EntryList& entries)
{
    const ZXml::DocumentPtr document = loadDocument(path);
    const ZXml::NodePtr root = document->root();
    if (!root)
        texts::fail(texts::kInvalidFileFormat, path);
    if (root->getName() != "KavrelDocument")
        texts::fail(texts::kXmlNotRecognized, path);

    const RegisterLookup lookup(db::objectOf(db::database(), chipUid));
    // Counts this call's own additions, since the caller's list may already hold entries.
    std::size_t appended = 0;
    for (auto child = root->childBegin(); child != root->childEnd(); ++child) {
        const ZXml::NodePtr& node = *child;
        // The children also include text and comment nodes, such as the line breaks between
        // elements, which are passed over with any foreign element.
        if (node->getType() != ZXml::Node::element_node || node->getName() != "register")
            continue;
        const RegisterElement element{childText(node, "name"), childText(node, "address"), childText(node, "type"),
                                      childText(node, "saved_value")};
        // An element that names nothing of the chip is dropped without a message; the import fails
        // only when no element at all was matched.
        if (const IKV_DatabaseObjectPtr object = resolve(lookup, element)) {
            entries.push_back(boost::shared_ptr<Entry>(new Entry{object, element.value}));
            ++appended;
        }
    }
    if (appended == 0)
        texts::fail(texts::kNoRegistersExtracted);
}

void DocumentConverter::writeXml5(const std::string& path, const EntryList& entries)
{
    // Opening the file first makes an unusable target fail before any entry is read from the
    // database.
    ReplacingFile file(path, "wt", texts::kCouldNotOpenFile);
    const ZXml::DocumentPtr document = ZXml::Document::makeEmpty();
    const ZXml::NodePtr root = ZXml::makeElement("KavrelDocument");
    document->addChild(root, true);
    for (const EntryPtr& entry : entries) {
        try {
            // registerElement finishes before addChild runs, so an entry that throws leaves no
            // partial element in the document and the others are still written.
            root->addChild(registerElement(entry), true);
        } catch (const _com_error&) {
        } catch (const std::exception&) {
        } catch (const ztk::exception&) {
        }
    }
    file.write(document->toString(), texts::kFailedToWriteFileStop);
    // Until this call the old target is intact; an exception before it makes the destructor remove
    // the new file.
    file.commit(texts::kFailedToWriteFileStop, texts::kCouldNotOpenFile);
}

} // namespace RegisterSheet

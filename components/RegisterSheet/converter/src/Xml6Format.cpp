// The ".Registers-Kavrel6" XML format: root "RegisterSheet", its "Registers" element holding
// one element per register with the attribute "Register_UID" and "Property" children, the
// one named "Value" holding the saved value. The registers name their chip themselves.
#include "ConverterTexts.h"
#include "RegisterSheet/DatabaseCalls.h"
#include "RegisterSheet/DocumentConverter.h"

#include <ZXml/ZXml.h>
#include <kcl/Conversions.h>
#include <kcl/Exception.h>

#include <optional>

namespace RegisterSheet {
namespace {

// The bytes are parsed once, without the second, escaped reading of the other XML format. Reading
// stays outside the try so that its Errors keep their own texts.
ZXml::DocumentPtr loadDocument(const std::string& path)
{
    const std::vector<char> bytes = DocumentConverter::readWholeFile(path);
    try {
        if (ZXml::DocumentPtr document = ZXml::Document::makeFromBuffer(bytes.data(), bytes.size()))
            return document;
    } catch (const ztk::exception&) {
    } catch (const std::exception&) {
    }
    // Reached after an exception as well as after a null document. Since fail does not return, the
    // function needs no return value here.
    texts::fail(texts::kCannotLoadXml, path);
}

// The text of the first "Property" child named "Value" when it is an unsigned number.
std::string savedValueOf(const ZXml::NodePtr& element)
{
    for (auto child = element->childBegin(); child != element->childEnd(); ++child) {
        const ZXml::NodePtr& node = *child;
        if (node->getType() != ZXml::Node::element_node || node->getName() != "Property" ||
            !node->hasAttribute("Name") || static_cast<ztk::string>(node->getAttribute("Name")) != "Value")
            continue;
        // The first property named "Value" decides: if its text is no number the result is empty,
        // even when another one follows.
        const std::string text = node->getValue();
        try {
            // Called only for its exception; the number is dropped and the text is returned as it
            // was written.
            kcl::parseUnsigned(text.c_str());
            return text;
        } catch (const kcl::EConversion&) {
            return {};
        }
    }
    return {};
}

} // namespace

void DocumentConverter::importXml6(const std::string& path, const _bstr_t&, EntryList& entries)
{
    const ZXml::DocumentPtr document = loadDocument(path);
    const ZXml::NodePtr root = document->root();
    if (!root)
        texts::fail(texts::kInvalidFileFormat, path);
    if (root->getName() != "RegisterSheet")
        texts::fail(texts::kXmlNotRecognized, path);

    IKV_DatabasePtr database;
    // A database failure is held back here: the pointer stays null, objectOf throws for each
    // element below, and the import ends with kNoRegistersExtracted. A missing "Registers" element
    // is thus still reported first.
    try {
        database = db::database();
    } catch (const _com_error&) {
    }
    const ZXml::NodePtr registers = root->findChild("Registers", false);
    if (!registers)
        texts::fail(texts::kRegisterDataMissing, path);

    // Being optional, it tells "no register resolved yet" from a chip whose uid is empty.
    std::optional<std::wstring> documentChip;
    std::size_t appended = 0;
    for (auto child = registers->childBegin(); child != registers->childEnd(); ++child) {
        const ZXml::NodePtr& node = *child;
        if (node->getType() != ZXml::Node::element_node)
            continue;
        EntryPtr entry;
        bool otherChip = false;
        try {
            // The default makes a missing attribute an empty uid, which then goes through the same
            // lookup as any other.
            const ztk::string uid = node->getAttribute("Register_UID", ztk::variant(ztk::string()));
            const IKV_DatabaseObjectPtr reg = db::objectOf(database, _bstr_t(uid.c_str()));
            const _bstr_t chipUid = db::uidOf(db::referencedObject(reg, L"ParentElectronicComponent"));
            const std::wstring chip = chipUid.length() ? static_cast<const wchar_t*>(chipUid) : L"";
            // The first register resolved sets the chip for the document. With registers of chips
            // A, A and B, the third differs and ends the import.
            if (!documentChip)
                documentChip = chip;
            // Only noted here, because an Error thrown inside this try would be swallowed by the
            // catch below and the register merely skipped.
            otherChip = *documentChip != chip;
            entry.reset(new Entry{reg, savedValueOf(node)});
        } catch (...) {
            // A register that cannot be resolved is skipped, and the others still count.
            continue;
        }
        if (otherChip)
            texts::fail(texts::kMultipleChips);
        // Runs only after the chip test, so a register of a second chip does not enter the list,
        // though earlier ones are already in it when the Error is thrown.
        entries.push_back(entry);
        ++appended;
    }
    if (appended == 0)
        texts::fail(texts::kNoRegistersExtracted);
}

} // namespace RegisterSheet

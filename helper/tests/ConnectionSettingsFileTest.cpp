// The connection settings file's format: the two documents round trip byte for byte, the
// reader's refusals with their texts, and a seeded mutation run of a written file.
#include "ConnectionSettingsFile.h"

#include <ZXml/Exception.h>
#include <ztk/exception.h>

#include <gtest/gtest.h>

#include <random>

namespace {

using CKavrel::connectionSettingsDocument;
using CKavrel::readConnectionSettings;

// The reader's failure text; "" when it read the bytes.
std::string refusal(const std::string& bytes)
{
    // The XML library's exceptions are caught separately and get the prefix "XML: ", so the tests
    // can tell its refusals from the reader's own texts.
    try {
        readConnectionSettings(bytes);
        return "";
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (const ztk::exception& failure) {
        return "XML: " + std::string(failure.get_message());
    }
}

TEST(ConnectionSettingsFile, DocumentsRoundTripByteForByte)
{
    // A document with its own declaration, an entity and line ends: it must come back as plain
    // bytes and not be parsed as part of the outer file.
    const std::string project = "<?xml version=\"1.0\"?>\n<ckv6 a=\"x\"><b>1 &amp; 2</b></ckv6>\n";
    // "]]>" would end a CDATA section early, and an XML parser turns a carriage return with line
    // feed into a bare line feed. Both have to survive the round trip.
    const std::string user = "<ckv6_user>\r\n\t<c/>]]></ckv6_user>";
    const std::string file = connectionSettingsDocument(project, user);
    EXPECT_EQ(file.rfind("<?xml", 0), 0u);
    EXPECT_NE(file.find("<KavrelConnectionSettings version=\"1\">"), std::string::npos) << file;
    EXPECT_LT(file.find("<Project><![CDATA["), file.find("<User><![CDATA[")) << file;
    const CKavrel::ConnectionSettingsContent read = readConnectionSettings(file);
    EXPECT_EQ(read.project, project);
    ASSERT_TRUE(read.user);
    EXPECT_EQ(*read.user, user);

    // Seven bytes, with a control character that XML 1.0 forbids and two bytes that are not valid
    // UTF-8. The markup characters at the end must not be escaped twice.
    const std::string bytes(std::string("\x01\x7f\x80\xff<&>", 7));
    EXPECT_EQ(readConnectionSettings(connectionSettingsDocument(bytes, "")).project, bytes);
}

TEST(ConnectionSettingsFile, ReaderRefusals)
{
    struct Case {
        const char* file;
        const char* text;
    };
    // Each case departs from a readable file in one point: the letter case of the root, a missing
    // version, "1.0" or "2" in place of exactly "1", an element where the CDATA belongs, and no
    // Project at all.
    const Case cases[] = {
        {"<kavrelconnectionsettings version=\"1\"><Project><![CDATA[p]]></Project></kavrelconnectionsettings>",
         "Invalid Kavrel connection settings file."},
        {"<KavrelConnectionSettings><Project><![CDATA[p]]></Project></KavrelConnectionSettings>",
         "Invalid Kavrel connection settings file.\nMissing version information"},
        {"<KavrelConnectionSettings version=\"1.0\"><Project><![CDATA[p]]></Project></KavrelConnectionSettings>",
         "Unknown Kavrel connection settings version."},
        {"<KavrelConnectionSettings version=\"2\"><Project><![CDATA[p]]></Project></KavrelConnectionSettings>",
         "Unknown Kavrel connection settings version."},
        {"<KavrelConnectionSettings version=\"1\"><Project><ckv6/></Project></KavrelConnectionSettings>",
         "Invalid Kavrel connection settings.\nMissing project information"},
        {"<KavrelConnectionSettings version=\"1\"><User><![CDATA[u]]></User></KavrelConnectionSettings>",
         "Invalid Kavrel connection settings.\nMissing project information"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(c.file), c.text) << c.file;
    // Not XML, or cut short: the XML library's own refusal.
    const std::string written = connectionSettingsDocument("<ckv6/>", "<ckv6_user/>");
    // Only a non-empty text is required, because the wording belongs to the library.
    for (const std::string& broken : {std::string(), std::string("not xml"), written.substr(0, written.size() / 2)})
        EXPECT_NE(refusal(broken), "") << broken;
    // A NUL would cut the section short where the project reads it.
    for (const auto& [project, user] : {std::pair<std::string, std::string>{std::string("<ckv6 Comment=\"ke\0pt\"/>", 23), "<u/>"},
                                        {"<ckv6/>", std::string("<u\0/>", 5)}}) {
        // The explicit lengths, 23 and 5, keep the NUL and what follows it in the strings. The
        // document is built outside the try block, so the writer accepts the NUL and the reader
        // refuses it.
        const std::string text = refusal(connectionSettingsDocument(project, user));
        // The section's name stands between the two checked parts and differs between the two
        // cases.
        EXPECT_EQ(0u, text.find("Invalid Kavrel connection settings.\nThe ")) << text;
        EXPECT_NE(std::string::npos, text.find("section holds a NUL character.")) << text;
    }
}

TEST(ConnectionSettingsFile, UserDocumentIsOptional)
{
    const auto withoutUser =
        readConnectionSettings("<KavrelConnectionSettings version=\"1\"><Project><![CDATA[p]]></Project></KavrelConnectionSettings>");
    EXPECT_EQ(withoutUser.project, "p");
    EXPECT_FALSE(withoutUser.user);
    // An empty User element counts as no user document, just like a missing one.
    const auto emptyUser = readConnectionSettings(
        "<KavrelConnectionSettings version=\"1\"><Project><![CDATA[p]]></Project><User/></KavrelConnectionSettings>");
    EXPECT_FALSE(emptyUser.user);
}

// Every mutated file is read or refused with an exception; nothing else happens.
TEST(ConnectionSettingsFile, MutatedFilesAreReadOrRefused)
{
    const std::string written = connectionSettingsDocument("<ckv6><x a=\"1\"/></ckv6>", "<ckv6_user/>");
    // The fixed seed repeats the same sequence on every run, so a failing round can be reproduced.
    std::mt19937 random(20261215);
    int read = 0;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = written;
        const int edits = 1 + static_cast<int>(random() % 4);
        // Stops once the bytes are used up, since a position modulo zero is undefined.
        for (int edit = 0; edit < edits && !bytes.empty(); ++edit) {
            const size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0: bytes[at] = static_cast<char>(random() & 0xFF); break;
            // Removes one to eight bytes; near the end erase() simply takes what is left.
            case 1: bytes.erase(at, 1 + random() % 8); break;
            // The eight characters include a NUL, so the index runs from 0 to 7 over the literal
            // without its terminator.
            case 2: bytes.insert(at, 1, "<>]&\"\0/x"[random() % 8]); break;
            // Cuts off everything from the position on; position 0 leaves an empty file, which
            // ends the edits of this round.
            default: bytes.resize(at); break;
            }
        }
        try {
            readConnectionSettings(bytes);
            ++read;
        } catch (const std::exception&) {
            ++refused;
        } catch (const ztk::exception&) {
            ++refused;
        }
    }
    // An exception of another type would leave the loop and fail the test, so reaching this sum
    // means that every round ended in one of the two permitted ways.
    EXPECT_EQ(read + refused, 3000);
    EXPECT_GT(refused, 0);
}

} // namespace

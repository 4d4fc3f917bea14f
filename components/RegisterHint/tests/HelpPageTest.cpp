// Help pages from the fixture chip database: the exact HTML of a register with its bit fields,
// the "HelpTemplates" rule, bit fields shown by their register's page, what makes a page empty,
// the escaping of database texts (with a seeded mutation run) and the one page file.
#include "HelpGenerator.h"
#include "HelpRecords.h"
#include "HintFixture.h"
#include "HtmlText.h"

#include <gtest/gtest.h>

#include <random>

using namespace RegisterHint;
using hinttest::databaseObject;

namespace {

// Gives the text of the generated page. An empty result covers both a missing path and an empty
// file, so tests that must tell them apart call generateHelpPage directly.
std::string pageOf(const wchar_t* uid)
{
    const std::string path = generateHelpPage(databaseObject(uid));
    return path.empty() ? std::string() : hinttest::contentOf(path);
}

// The full expected page of "ctrl". Its three rows cover the forms of the bit column: both bits
// ("4:7"), the end bit alone (":7") and the start bit alone ("0"). The last description shows a
// script tag turned into plain text, while the register's own description keeps its bold tag.
const std::string kCtrlPage =
    "<html><head><title>CTRL</title></head><body>"
    "<table border=\"1\" width=\"100%\" cellspacing=\"0\">"
    "<tr style=\"background-color: #C0C0C0;\">"
    "<td width=\"20%\" style=\"font: bold 14pt Arial; text-align: center;\">0x1234</td>"
    "<td width=\"60%\" style=\"font: bold 14pt Arial; text-align: center;\">CTRL</td>"
    "<td width=\"20%\" style=\"font: bold 14pt Arial; text-align: center;\">RW</td>"
    "</tr><tr><td colspan=\"3\" style=\"font-family: Arial; font-size: 8pt; padding-left: 5px;\">"
    "Main <b>control</b> &amp; mode</td></tr></table>"
    "<table border=\"1\" width=\"100%\" cellspacing=\"0\">"
    "<tr><td width=\"10%\" style=\"font: bold 9pt Arial; text-align: center;\">BIT</td>"
    "<td width=\"25%\" style=\"font: bold 9pt Arial; text-align: center;\">BIT NAME</td>"
    "<td width=\"65%\" style=\"font: bold 9pt Arial; text-align: center;\">FUNCTION</td></tr>"
    "<tr valign=\"top\"><td style=\"font-family: Arial; font-size: 9pt; text-align: center;\">4:7</td>"
    "<td style=\"font-family: Arial; font-size: 8pt; padding-left: 5px;\">ENABLE</td>"
    "<td style=\"font-family: Arial; font-size: 8pt; padding-left: 5px;\">On</td></tr>"
    "<tr valign=\"top\"><td style=\"font-family: Arial; font-size: 9pt; text-align: center;\">:7</td>"
    "<td style=\"font-family: Arial; font-size: 8pt; padding-left: 5px;\">LEVEL</td>"
    "<td style=\"font-family: Arial; font-size: 8pt; padding-left: 5px;\"></td></tr>"
    "<tr valign=\"top\"><td style=\"font-family: Arial; font-size: 9pt; text-align: center;\">0</td>"
    "<td style=\"font-family: Arial; font-size: 8pt; padding-left: 5px;\">MODE</td>"
    "<td style=\"font-family: Arial; font-size: 8pt; padding-left: 5px;\">&lt;script&gt;alert(1)&lt;/script&gt;</td></tr>"
    "</table></body></html>";

} // namespace

TEST(HelpPage, RegisterPageIsExactWithBitFieldsInOrdinalOrderAndScriptEscaped)
{
    // The whole text is compared, so a change to markup, styles or row order in writeHtml needs
    // the same change in kCtrlPage.
    EXPECT_EQ(kCtrlPage, pageOf(L"ctrl"));
}

TEST(HelpPage, ABitFieldShowsItsRegistersPage)
{
    // The bit field's generator hands its register to the register generator, so the result equals
    // the register's own page to the last character.
    EXPECT_EQ(kCtrlPage, pageOf(L"mode"));
    EXPECT_EQ(kCtrlPage, pageOf(L"level")); // no parent component: no template, generated
}

TEST(HelpPage, OrdinalsConvertWithADotOrEmptyThePage)
{
    RegisterInfo status;
    // Read directly, without a generator, so that the order and the converted ordinals can be
    // checked.
    status.read(databaseObject(L"status"));
    // Must stop the test on failure, because the next lines index both elements.
    ASSERT_EQ(2u, status.bitfields.size());
    EXPECT_EQ("ODD", status.bitfields[0]->name);
    EXPECT_EQ(3u, status.bitfields[1]->ordinal); // "3.0"
    // The conversion throws while the register is being read; generateHelpPage catches it and
    // returns no path, which pageOf gives as an empty text.
    EXPECT_EQ("", pageOf(L"broken"));            // "three"
}

TEST(HelpPage, NoObjectAnotherTypeOrABitFieldWithoutRegisterGiveNoPage)
{
    EXPECT_EQ("", generateHelpPage(IKV_DatabaseObjectPtr()));
    EXPECT_EQ("", generateHelpPage(databaseObject(L"orphan"))); // a failure: no path
    // This call constructs no generator, so the page path has to exist from one constructed
    // earlier in the process.
    const std::string blockPage = generateHelpPage(databaseObject(L"block"));
    EXPECT_EQ(HelpGenerator::pagePath(), blockPage); // another type: an empty page
    // The path alone would not show that the page is empty, so the file is read too.
    EXPECT_EQ("", hinttest::contentOf(blockPage));
}

TEST(HelpPage, HelpTemplatesDecideWhichPagesAreGenerated)
{
    // Each row names a fixture object and whether its page has content. The cases cover the exact
    // match of the target type, the exact match of the method, and the difference between an
    // absent method, which refuses, and an empty one, which allows.
    const struct {
        const wchar_t* uid;
        bool generated;
    } cases[] = {
        {L"r-default", true},  // "Default", after an entry for "register" in another case
        {L"r-empty", true},    // ""
        {L"r-missing", false}, // no "GenerationMethod"
        {L"r-lower", false},   // "default"
        {L"r-custom", false},  // "Script"
        {L"r-plain", true},    // only a "Bitfield" entry
        {L"b-plain", false},   // its "Bitfield" entry says "None"
    };
    // A refused page still has a path, so the content is what tells the two outcomes apart.
    for (const auto& c : cases)
        EXPECT_EQ(c.generated, !pageOf(c.uid).empty()) << static_cast<const char*>(_bstr_t(c.uid));

    // The lookup is also checked by itself, because a page that appears cannot show whether a
    // "Default" entry was found or no entry at all.
    const ztk::auto_ptr<HelpTemplateInfo> found = findHelpTemplate(databaseObject(L"chip-default"), "Register");
    ASSERT_TRUE(found);
    EXPECT_EQ(std::string("Default"), static_cast<const char*>(found->generationMethod));
    // An empty result here means that no entry matched, which generatesPages treats as permission.
    EXPECT_FALSE(findHelpTemplate(databaseObject(L"chipA"), "Register"));
    EXPECT_FALSE(findHelpTemplate(databaseObject(L"chip-empty"), "Bitfield"));
}

TEST(HelpPage, EveryPageOverwritesTheOneTemporaryFile)
{
    const std::string first = generateHelpPage(databaseObject(L"ctrl"));
    // Another register, so the file has to take new content under the same path.
    const std::string second = generateHelpPage(databaseObject(L"r-default"));
    ASSERT_FALSE(first.empty());
    // The path is computed once and then kept, so callers cannot hold on to an earlier page: the
    // next one replaces it.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, HelpGenerator::pagePath());
    EXPECT_EQ(".html", first.substr(first.size() - 5));
    // The file name is a GUID in braces directly inside the temporary folder.
    EXPECT_NE(std::string::npos, first.find("\\temp\\{"));
    EXPECT_EQ(std::string::npos, hinttest::contentOf(second).find("CTRL")); // the shorter page alone
    // An empty page is a valid write: it returns the path and leaves a file without content.
    EXPECT_EQ(first, HelpGenerator::writePage(""));
    EXPECT_EQ("", hinttest::contentOf(first));
}

TEST(HtmlText, FormattingTagsAndReferencesStayEverythingElseIsEscaped)
{
    // Pairs of input and exact output. "< b >" is escaped because the spaces belong to the
    // compared name; "&bogus" lacks its semicolon, "&#;" has no digits and "&#xZ;" no hexadecimal
    // digit; "<b" has no closing bracket.
    const struct {
        const char* text;
        const char* html;
    } cases[] = {
        {"a <b>bold</b> <I>x</I> <br/><br><sub>2</sub>", "a <b>bold</b> <I>x</I> <br/><br><sub>2</sub>"},
        {"<script>x()</script>", "&lt;script&gt;x()&lt;/script&gt;"},
        {"<b onclick=\"x()\">", "&lt;b onclick=&quot;x()&quot;&gt;"},
        {"<img src=x onerror=y>", "&lt;img src=x onerror=y&gt;"},
        {"a < b > c & d", "a &lt; b &gt; c &amp; d"},
        {"&amp; &#65; &#x41; &bogus &#; &#xZ;", "&amp; &#65; &#x41; &amp;bogus &amp;#; &amp;#xZ;"},
        {"<b", "&lt;b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.html, escapeDatabaseText(c.text)) << c.text;
}

TEST(HtmlText, MutatedTextsNeverLeaveATagOpen)
{
    // Seeded and bounded: every '<' of the result starts one of the kept formatting tags.
    std::mt19937 random(92);
    // Starts from a mix of kept tags, an escaped tag, references and quotes, so that small edits
    // land close to the limits of what is kept.
    const std::string seed = "<b>x</b> <script>y</script> &amp; <br/> \"q\" <p>z</p> &#65;";
    // Mostly markup characters and letters of short tag names, so that edits often build or break
    // a tag.
    const std::string alphabet = "<>/&;#\"bBrpix ";
    for (int round = 0; round < 3000; ++round) {
        std::string text = seed;
        // Between 1 and 8 edits per round.
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the length, which is valid for inserting at the end; erasing
            // and replacing skip that case.
            const size_t at = random() % (text.size() + 1);
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0: text.insert(at, 1, c); break;
            case 1: if (at < text.size()) text.erase(at, 1); break;
            default: if (at < text.size()) text[at] = c; break;
            }
        }
        const std::string html = escapeDatabaseText(text);
        // The search resumes one character after each '<', so a second '<' inside a tag would be
        // examined as well.
        for (size_t open = html.find('<'); open != std::string::npos; open = html.find('<', open + 1)) {
            const size_t close = html.find('>', open);
            ASSERT_NE(std::string::npos, close) << text;
            // The text between the brackets: for "</B>" it is "/B", which the next steps reduce to
            // "b".
            std::string tag = html.substr(open + 1, close - open - 1);
            for (char& ch : tag)
                ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
            if (!tag.empty() && tag[0] == '/')
                tag.erase(0, 1);
            // The shorter list is enough: the other kept tags need a 'u', 'e' or 'o', which
            // neither the seed nor the alphabet contains. "br/" is listed because only a leading
            // slash was removed.
            EXPECT_TRUE(tag == "b" || tag == "i" || tag == "p" || tag == "br" || tag == "br/") << text << " -> " << html;
        }
    }
}

/*
 * Builds the tree in one pass from left to right. Each turn of the loop in run handles one tag,
 * comment, instruction, CDATA run or stretch of text, and the stack of open elements decides
 * whether the rules of the top level or of element content apply. Finished pieces are attached to
 * the innermost open element, or to the document for the root. Nesting costs stack entries in a
 * vector, not recursion.
 */
#include "Parser.h"

#include "ZXml/Document.h"
#include "Encoding.h"
#include "Syntax.h"

#include <vector>

namespace ZXml {

namespace {

constexpr std::string_view cdataStart = "<![CDATA[";
// Deeper trees are refused: writing and releasing a tree recurse once per level.
constexpr std::size_t maxElementDepth = 1024;

// m_pos is the one cursor: a step starts reading there and leaves it just behind what it consumed.
class Parser {
public:
    Parser(std::string_view text, Document& document) : m_text(text), m_document(document) {}

    void run()
    {
        // The white space test keeps an instruction such as "<?xml-stylesheet ...?>" from being
        // taken for the declaration; it goes on to markupStep instead.
        if (lookingAt("<?xml") && m_text.size() > 5 && isXmlSpace(m_text[5]))
            skipPast("?>", "unclosed XML declaration");
        while (m_pos < m_text.size()) {
            if (m_open.empty())
                topLevelStep();
            else
                contentStep();
        }
        // The root is attached at its start tag, so for "<a>" the root check below would pass;
        // this one catches it.
        if (!m_open.empty())
            fail("element <" + m_open.back()->getName() + "> is not closed");
        if (m_document.root().empty())
            fail("no root element");
    }

private:
    [[noreturn]] void fail(const std::string& reason) const { failAt(m_pos, reason); }

    [[noreturn]] void failAt(std::size_t pos, const std::string& reason) const
    {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < pos && i < m_text.size(); ++i, ++column)
            if (m_text[i] == '\n') {
                ++line;
                column = 0;
            }
        throw Exception("XML error at line " + std::to_string(line) + ", column " +
                        std::to_string(column) + ": " + reason);
    }

    // substr shortens at the end of the text, so a token that no longer fits compares unequal.
    bool lookingAt(std::string_view token) const { return m_text.substr(m_pos, token.size()) == token; }

    void skipSpace()
    {
        while (m_pos < m_text.size() && isXmlSpace(m_text[m_pos]))
            ++m_pos;
    }

    // Moves past the next terminator and returns what came before it.
    std::string_view skipPast(std::string_view terminator, const char* unclosed)
    {
        const std::size_t end = m_text.find(terminator, m_pos);
        // m_pos has not moved yet, so the error points to where the unclosed contents begin.
        if (end == std::string_view::npos)
            fail(unclosed);
        const std::string_view skipped = m_text.substr(m_pos, end - m_pos);
        m_pos = end + terminator.size();
        return skipped;
    }

    std::string_view name()
    {
        const std::size_t start = m_pos;
        if (m_pos >= m_text.size() || !isNameStart(m_text[m_pos]))
            fail("a name is expected");
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    void expect(char c, const char* what)
    {
        if (m_pos >= m_text.size() || m_text[m_pos] != c)
            fail(what);
        ++m_pos;
    }

    void topLevelStep()
    {
        skipSpace();
        if (m_pos >= m_text.size())
            return;
        // The order matters: "<!--" also starts with "<!", and both start with "<".
        if (lookingAt("<!--") || lookingAt("<?"))
            markupStep();
        else if (lookingAt("<!"))
            fail("document type declarations are not allowed");
        else if (!lookingAt("<"))
            fail("text outside the root element");
        else if (!m_document.root().empty())
            fail("a second root element");
        else
            startTag();
    }

    void contentStep()
    {
        // From the longest token to the shortest for the same reason: a CDATA section tested after
        // "<!" would be refused as a document type declaration. An open element is certain here,
        // so the steps may use m_open.back().
        if (lookingAt("</"))
            endTag();
        else if (lookingAt(cdataStart))
            cdata();
        else if (lookingAt("<!--") || lookingAt("<?"))
            markupStep();
        else if (lookingAt("<!"))
            fail("document type declarations are not allowed");
        else if (lookingAt("<"))
            startTag();
        else
            text();
    }

    // A comment or a processing instruction, wherever it may stand.
    void markupStep()
    {
        if (lookingAt("<!--")) {
            // Past the opening first, or "<!-->" would end at its own dashes.
            m_pos += 4;
            skipPast("-->", "unclosed comment");
            return;
        }
        m_pos += 2;
        const std::size_t start = m_pos;
        std::string target(name());
        // Setting this bit turns capital ASCII letters into small ones, so "XML" is refused as
        // well as "xml".
        for (char& c : target)
            c = static_cast<char>(c | 0x20);
        if (target == "xml")
            failAt(start, "the XML declaration must stand at the very start");
        skipPast("?>", "unclosed processing instruction");
    }

    void startTag()
    {
        ++m_pos;
        NodePtr element = makeElement(ztk::string(std::string(name())));
        for (;;) {
            // Remembered to see whether white space was skipped: in b="1"c="2" none stands before
            // c, and the tag is refused.
            const std::size_t beforeSpace = m_pos;
            skipSpace();
            if (lookingAt("/>")) {
                m_pos += 2;
                attach(element);
                return;
            }
            if (lookingAt(">")) {
                ++m_pos;
                // Attached before its content is read. That keeps document order and lets
                // topLevelStep see that a root exists.
                attach(element);
                // Tested before the push: with 1024 elements open, the next start tag that would
                // stay open fails.
                if (m_open.size() == maxElementDepth)
                    fail("elements nested deeper than " + std::to_string(maxElementDepth));
                m_open.push_back(element);
                return;
            }
            if (m_pos == beforeSpace)
                fail("'>' or an attribute is expected");
            attribute(*element);
        }
    }

    void attribute(Node& element)
    {
        const std::size_t start = m_pos;
        const ztk::string attributeName{std::string(name())};
        skipSpace();
        expect('=', "'=' is expected after an attribute name");
        skipSpace();
        if (m_pos >= m_text.size() || (m_text[m_pos] != '"' && m_text[m_pos] != '\''))
            fail("a quoted attribute value is expected");
        // A string of one character, to serve as terminator. The value ends at the quote that
        // opened it, so the other kind may stand inside, as in "it's".
        const char quote[] = {m_text[m_pos++], '\0'};
        const std::size_t valueStart = m_pos;
        const std::string_view raw = skipPast(quote, "unclosed attribute value");
        if (raw.find('<') != std::string_view::npos)
            failAt(valueStart + raw.find('<'), "'<' in an attribute value");
        // setAttribute would silently replace the first value, so the repeat must be caught before
        // it. start points the error at the second name.
        if (element.hasAttribute(attributeName))
            failAt(start, "attribute '" + attributeName + "' given twice");
        element.setAttribute(attributeName, ztk::string(resolve(raw, valueStart, true)));
    }

    void attach(const NodePtr& element)
    {
        if (m_open.empty())
            m_document.addChild(element, true);
        else
            m_open.back()->addChild(element, true);
    }

    void endTag()
    {
        m_pos += 2;
        const std::size_t start = m_pos;
        const std::string_view closed = name();
        const std::string& open = m_open.back()->getName();
        // Only the innermost element can be closed, so "<a><b></a>" fails at the a.
        if (closed != open)
            failAt(start, "</" + std::string(closed) + "> closes <" + open + ">");
        skipSpace();
        expect('>', "'>' is expected to end the end tag");
        m_open.pop_back();
    }

    void cdata()
    {
        std::string bytes;
        // Joins what the writer split: sections holding "a]]" and ">b" become one node "a]]>b". An
        // empty section still makes a node.
        while (lookingAt(cdataStart)) {
            m_pos += cdataStart.size();
            bytes += skipPast("]]>", "unclosed CDATA section");
        }
        m_open.back()->addChild(makeCData(bytes), true);
    }

    void text()
    {
        const std::size_t start = m_pos;
        // find gives npos when no '<' follows; min turns that into the end of the text.
        const std::size_t end = std::min(m_text.find('<', m_pos), m_text.size());
        const std::string_view raw = m_text.substr(start, end - start);
        m_pos = end;
        const std::size_t marker = raw.find("]]>");
        if (marker != std::string_view::npos)
            failAt(start + marker, "']]>' in character data");
        // Tested on the raw text, before references are resolved: a plain blank between tags is
        // dropped, while "&#32;" stays as a text node.
        if (isXmlSpaceOnly(raw))
            return;
        m_open.back()->addChild(makeText(resolve(raw, start, false)), true);
    }

    // Replaces references by their characters; in an attribute value, white space by blanks.
    std::string resolve(std::string_view raw, std::size_t offset, bool attributeValue) const
    {
        std::string value;
        value.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c != '&') {
                // Only literal white space changes. A tab written as "&#9;" comes through
                // reference() below and stays a tab.
                value += attributeValue && isXmlSpace(c) ? ' ' : c;
                continue;
            }
            const std::size_t end = raw.find(';', i);
            if (end == std::string_view::npos)
                failAt(offset + i, "'&' that starts no reference");
            value += reference(raw.substr(i + 1, end - i - 1), offset + i);
            // Moves to the ';', which the loop then steps over. The replacement is not scanned
            // again, so "&amp;lt;" gives "&lt;" and not "<".
            i = end;
        }
        return value;
    }

    std::string reference(std::string_view entity, std::size_t pos) const
    {
        static const struct {
            std::string_view name;
            const char* text;
        } predefined[] = {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
        for (const auto& entry : predefined)
            if (entity == entry.name)
                return entry.text;
        // The length test also makes sure that characterNumber has a first digit to look at.
        if (entity.size() < 2 || entity[0] != '#')
            failAt(pos, "'&' that starts no reference");
        return codePointToAnsi(characterNumber(entity.substr(1), pos));
    }

    unsigned long characterNumber(std::string_view digits, std::size_t pos) const
    {
        // Only a small x marks hexadecimal; in "&#X41;" the X is a bad digit.
        const bool hex = digits[0] == 'x';
        if (hex)
            digits.remove_prefix(1);
        unsigned long number = 0;
        for (char c : digits) {
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            // Checking before each multiplication keeps number at 0x10FFFFF or less, so a long row
            // of digits cannot overflow it.
            if (digit < 0 || number > 0x10FFFF)
                failAt(pos, "a malformed character reference");
            // "233" runs through 2, 23 and 233; "xE9" gives 14 and then 14 * 16 + 9 = 233.
            number = number * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        }
        // "&#x;" leaves no digits. The range is tested again because the loop does not look at the
        // number after the last digit. 0xD800 to 0xDFFF are surrogates, which are no characters.
        if (digits.empty() || number == 0 || number > 0x10FFFF || (number >= 0xD800 && number <= 0xDFFF))
            failAt(pos, "a character reference to no character");
        return number;
    }

    // A view, not a copy: the caller's text must outlive the parser.
    std::string_view m_text;
    std::size_t m_pos = 0;
    Document& m_document;
    // The open elements, from the root to the innermost at the back.
    std::vector<NodePtr> m_open;
};

} // namespace

void parseDocument(std::string_view text, Document& document)
{
    Parser(text, document).run();
}

} // namespace ZXml

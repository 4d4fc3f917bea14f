/*
 * Turns HTML bytes into plain text lines, each with an optional link address, and a page title.
 * FromHtml makes one pass over the input and sorts it into entities, text, comments and tags.
 * Characters go to a PageBuilder, which gathers the current line and appends it to the page when a
 * block tag, a link boundary or the end of the input closes it. Link addresses are decoded and
 * resolved against the base folder before they reach the builder. Malformed input raises no error:
 * unknown tags are dropped and unknown entities stay as text.
 */
#include <afxwin.h>
#include <afx/HtmlView.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct NamedEntity
{
    const char* name;
    unsigned char value;
};
// Values are single bytes of the 8-bit text. decodeEntity compares the names with case, so "&AMP;"
// is not recognised.
const NamedEntity namedEntities[] = {{"amp", '&'},   {"lt", '<'},    {"gt", '>'},    {"quot", '"'},
                                     {"apos", '\''}, {"nbsp", 0xA0}, {"copy", 0xA9}, {"reg", 0xAE},
                                     {"deg", 0xB0},  {"micro", 0xB5}};

// Tags that end a line before and after them.
const char* const blockTags[] = {"p",  "div", "br", "h1", "h2", "h3", "h4",    "h5", "h6",   "li", "ul",
                                 "ol", "tr",  "table", "hr", "pre", "title", "dl", "dt", "dd", "blockquote",
                                 "body", "center", "form", "address"};

// The sizes are compared first, because the views are not null-terminated and the comparison must
// stay inside both.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && _strnicmp(a.data(), b.data(), a.size()) == 0;
}

bool isBlockTag(std::string_view name)
{
    for (const char* tag : blockTags)
        if (equalsNoCase(name, tag))
            return true;
    return false;
}

// One decoded character of an entity at text[pos] ('&'); pos moves past it. Unknown entities
// stay as they are.
char decodeEntity(std::string_view text, size_t& pos)
{
    // A semicolon more than 10 characters away is taken as ordinary punctuation. The ampersand is
    // then returned alone and pos moves by one, so the text after it is read normally.
    size_t end = text.find(';', pos);
    if (end == std::string_view::npos || end - pos > 10)
    {
        ++pos;
        return '&';
    }
    std::string_view name = text.substr(pos + 1, end - pos - 1);
    unsigned long value = 0;
    bool known = false;
    if (!name.empty() && name[0] == '#')
    {
        std::string digits(name.substr(1));
        bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
        if (hex)
            digits.erase(0, 1);
        char* stop = nullptr;
        // Seven digits at most keep the number within an unsigned long. "&#x41;" gives 65, the
        // letter A, while "&#8364;" exceeds 0xFF and becomes a question mark.
        if (!digits.empty() && digits.size() <= 7)
        {
            value = strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            // The conversion must use up all digits; "&#12z;" stops at the z and stays as text.
            known = stop && *stop == '\0';
        }
        if (known && (value == 0 || value > 0xFF))
            value = '?';  // outside the 8-bit text
    }
    else
    {
        for (const NamedEntity& entity : namedEntities)
            if (name == entity.name)
            {
                value = entity.value;
                known = true;
            }
    }
    if (!known)
    {
        ++pos;
        return '&';
    }
    pos = end + 1;
    return static_cast<char>(value);
}

// The value of attribute `name` in a tag's inner text ("a href=\"x\" class=y"), decoded.
std::string attribute(std::string_view tag, const char* name)
{
    size_t nameLength = strlen(name);
    for (size_t pos = 0; pos + nameLength < tag.size(); ++pos)
    {
        // The name must start the text or follow white space, so "data-href" does not match
        // "href". A longer name such as "hreflang" fails below, where an equals sign is expected.
        if (!equalsNoCase(tag.substr(pos, nameLength), name) || (pos > 0 && !isspace(static_cast<unsigned char>(tag[pos - 1]))))
            continue;
        size_t at = pos + nameLength;
        while (at < tag.size() && isspace(static_cast<unsigned char>(tag[at])))
            ++at;
        if (at >= tag.size() || tag[at] != '=')
            continue;
        ++at;
        while (at < tag.size() && isspace(static_cast<unsigned char>(tag[at])))
            ++at;
        std::string_view raw;
        if (at < tag.size() && (tag[at] == '"' || tag[at] == '\''))
        {
            size_t close = tag.find(tag[at], at + 1);
            // Without a closing quote the value runs to the end of the tag.
            raw = tag.substr(at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1);
        }
        else
        {
            size_t close = at;
            while (close < tag.size() && !isspace(static_cast<unsigned char>(tag[close])))
                ++close;
            raw = tag.substr(at, close - at);
        }
        std::string value;
        // decodeEntity advances i itself. "a?x=1&amp;y=2" becomes "a?x=1&y=2".
        for (size_t i = 0; i < raw.size();)
            if (raw[i] == '&')
                value += decodeEntity(raw, i);
            else
                value += raw[i++];
        return value;
    }
    // A missing attribute and an empty one look the same to the caller.
    return {};
}

bool hasScheme(const std::string& address)
{
    size_t colon = address.find(':');
    if (colon == std::string::npos || colon < 2)  // "C:" is a drive
        return false;
    for (size_t i = 0; i < colon; ++i)
        if (!isalnum(static_cast<unsigned char>(address[i])) && address[i] != '+' && address[i] != '-' && address[i] != '.')
            return false;
    return true;
}

std::string resolve(const std::string& address, LPCSTR baseFolder)
{
    // Only a relative address is joined to the folder. Without a folder, or with a scheme, a drive
    // or a leading slash, it is returned unchanged.
    if (!baseFolder || !*baseFolder || address.empty() || hasScheme(address) || address[0] == '\\' || address[0] == '/' ||
        (address.size() > 1 && address[1] == ':'))
        return address;
    std::string resolved = baseFolder;
    if (resolved.back() != '\\' && resolved.back() != '/')
        resolved += '\\';
    // "img/a.htm" in "C:\docs" becomes "C:\docs\img\a.htm". Parts such as ".." are copied, not
    // worked out.
    for (char c : address)
        resolved += c == '/' ? '\\' : c;
    return resolved;
}

// Collects the lines of a page.
class PageBuilder
{
public:
    // Keeps a reference to the page, which must outlive the builder.
    explicit PageBuilder(CHtmlTextPage& page) : m_page(page) {}

    void text(char c, bool preformatted)
    {
        // Each newline ends a line here. Dropping the carriage return makes a CR LF pair count
        // once, and a tab becomes one space.
        if (preformatted)
        {
            if (c == '\n')
                endLine(true);
            else if (c != '\r')
                m_line += c == '\t' ? ' ' : c;
            return;
        }
        if (isspace(static_cast<unsigned char>(c)))
        {
            // A run of white space becomes one space, and none is added at the start of a line.
            if (!m_line.empty() && m_line.back() != ' ')
                m_line += ' ';
            return;
        }
        m_line += c;
    }
    // Ends the current line (a blank line only once in a row, and never at the top).
    void endLine(bool keepEmpty = false)
    {
        // Spaces are cut at both ends, so preformatted text loses its indentation as well.
        while (!m_line.empty() && m_line.back() == ' ')
            m_line.pop_back();
        size_t start = m_line.find_first_not_of(' ');
        std::string line = start == std::string::npos ? std::string() : m_line.substr(start);
        m_line.clear();
        // An empty line inside a link is not dropped, since the link still has to appear.
        if (line.empty() && m_link.empty())
        {
            if (keepEmpty && !m_page.lines.empty() && !m_page.lines.back().text.IsEmpty())
                m_page.lines.push_back({});
            return;
        }
        if (line.empty())
            line = m_link;  // a link without text shows its address
        m_page.lines.push_back({CString(line.c_str()), CString(m_link.c_str())});
    }
    // A blank line before a paragraph that follows text.
    void paragraph()
    {
        if (!m_page.lines.empty() && !m_page.lines.back().text.IsEmpty())
            m_page.lines.push_back({});
    }
    void beginLink(const std::string& address)
    {
        // Text before the link is closed off first, under the old state, so that it does not
        // become part of the link.
        endLine();
        m_link = address;
    }
    void endLink()
    {
        // A closing tag without an open link, such as one after a "#" anchor, does not break the
        // line.
        if (m_link.empty())
            return;
        // The line must end before m_link is cleared, because endLine stores that address with it.
        endLine();
        m_link.clear();
    }

private:
    CHtmlTextPage& m_page;
    std::string m_line;
    std::string m_link;
};

// The position after the closing tag `name` from pos (case-insensitive), or the end.
size_t skipTo(std::string_view html, size_t pos, std::string_view name)
{
    // Nothing between the tags is interpreted. Without a closing tag the rest of the page is
    // skipped.
    for (; pos < html.size(); ++pos)
        if (html[pos] == '<' && pos + 2 + name.size() <= html.size() && html[pos + 1] == '/' &&
            equalsNoCase(html.substr(pos + 2, name.size()), name))
        {
            size_t close = html.find('>', pos);
            return close == std::string_view::npos ? html.size() : close + 1;
        }
    return html.size();
}

} // namespace

CHtmlTextPage CHtmlTextPage::FromHtml(const char* data, size_t length, LPCSTR baseFolder)
{
    CHtmlTextPage page;
    // Null data is read as an empty page, whatever the length says.
    std::string_view html(data ? data : "", data ? length : 0);
    PageBuilder builder(page);
    // Counts nested pre tags, so an inner closing tag does not end the outer block.
    int preformatted = 0;
    bool inTitle = false;
    std::string title;
    for (size_t pos = 0; pos < html.size();)
    {
        char c = html[pos];
        if (c == '&')
        {
            // decodeEntity has already moved pos. The decoded character goes straight to the text,
            // so "&lt;b&gt;" shows as <b> and does not start a tag.
            char decoded = decodeEntity(html, pos);
            if (inTitle)
                title += decoded;
            else
                builder.text(decoded == '\xA0' ? ' ' : decoded, preformatted > 0);
            continue;
        }
        if (c != '<')
        {
            if (inTitle)
                title += c;
            else
                builder.text(c, preformatted > 0);
            ++pos;
            continue;
        }
        // Tested before the search for a closing bracket, because a comment may contain '>'
        // itself. An unfinished comment swallows the rest of the page.
        if (html.substr(pos, 4) == "<!--")
        {
            size_t end = html.find("-->", pos + 4);
            pos = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        size_t close = html.find('>', pos);
        if (close == std::string_view::npos)
            break;  // an unfinished tag ends the page
        std::string_view tag = html.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        bool closing = !tag.empty() && tag[0] == '/';
        if (closing)
            tag.remove_prefix(1);
        // The name ends at the first character that is not a letter or digit: "br/" gives "br" and
        // "h1 class=x" gives "h1".
        size_t nameEnd = 0;
        while (nameEnd < tag.size() && (isalnum(static_cast<unsigned char>(tag[nameEnd]))))
            ++nameEnd;
        std::string_view name = tag.substr(0, nameEnd);
        if (name.empty())
            continue;  // <!DOCTYPE>, <?xml?> and the like
        // The content of these elements is not page text, so it is skipped up to the closing tag.
        // A stray closing tag has no effect.
        if (!closing && (equalsNoCase(name, "script") || equalsNoCase(name, "style") || equalsNoCase(name, "object") ||
                         equalsNoCase(name, "iframe")))
        {
            pos = skipTo(html, pos, name);
            continue;
        }
        if (equalsNoCase(name, "title"))
        {
            // Until the closing tag, characters gather in the title and none reach the lines.
            inTitle = !closing;
            continue;
        }
        if (equalsNoCase(name, "a"))
        {
            if (closing)
                builder.endLink();
            else
            {
                std::string href = attribute(tag.substr(nameEnd), "href");
                // A target within the same page starts no link; its words stay plain text.
                if (!href.empty() && href[0] != '#')
                    builder.beginLink(resolve(href, baseFolder));
            }
            continue;
        }
        // There is no continue here: pre is also a block tag and must still end the current line
        // below.
        if (equalsNoCase(name, "pre"))
            preformatted = closing ? std::max(0, preformatted - 1) : preformatted + 1;
        // Keeps neighbouring cells apart: "<td>a</td><td>b</td>" reads "a b". The builder drops
        // the space at the start of a line.
        if (equalsNoCase(name, "td") || equalsNoCase(name, "th"))
            builder.text(' ', false);
        if (isBlockTag(name))
        {
            builder.endLine(equalsNoCase(name, "br"));  // <br><br> leaves a blank line
            if (!closing && equalsNoCase(name, "p"))
                builder.paragraph();
        }
    }
    // A link still open at the end gets its last line with its address; then any remaining plain
    // text is closed.
    builder.endLink();
    builder.endLine();
    while (!page.lines.empty() && page.lines.back().text.IsEmpty())
        page.lines.pop_back();
    // White space in the title is folded as in the text: " My \n page " becomes "My page".
    std::string folded;
    for (char c : title)
        if (!isspace(static_cast<unsigned char>(c)) || (!folded.empty() && folded.back() != ' '))
            folded += isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    while (!folded.empty() && folded.back() == ' ')
        folded.pop_back();
    page.title = folded.c_str();
    return page;
}

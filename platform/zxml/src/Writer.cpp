/*
 * Walks a tree depth first and appends its XML text to one string. writeElement and writeChild
 * call each other, one for tags and attributes, the other to choose the form of a node by its
 * type. Escapes and indentation fit what the parser undoes or drops, so white space is added only
 * between elements that have no text beside them.
 */
#include "Writer.h"

#include "ZXml/Node.h"
#include "Syntax.h"

#include <algorithm>
#include <cstdio>

namespace ZXml {

namespace {

void appendCharacterReference(unsigned char c, std::string& text)
{
    // The longest result, "&#255;", needs 7 bytes with its terminator.
    char reference[8];
    std::snprintf(reference, sizeof reference, "&#%u;", static_cast<unsigned>(c));
    text += reference;
}

// The parser drops text that is white space only, as indentation: such a text is written
// as character references, which it keeps.
void appendText(const std::string& value, std::string& text)
{
    // " \t" becomes "&#32;&#9;", while the blank in "a b" stays as it is.
    const bool spaceOnly = isXmlSpaceOnly(value);
    for (char c : value) {
        switch (c) {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        // The parser refuses "]]>" in text, so the '>' must not be written plainly.
        case '>': text += "&gt;"; break;
        default:
            if (spaceOnly)
                appendCharacterReference(static_cast<unsigned char>(c), text);
            else
                text += c;
        }
    }
}

// White space in an attribute would be read back as blanks.
void appendAttributeValue(const std::string& value, std::string& text)
{
    for (char c : value) {
        switch (c) {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '"': text += "&quot;"; break;
        case '\'': text += "&apos;"; break;
        case '\t':
        case '\n':
        case '\r': appendCharacterReference(static_cast<unsigned char>(c), text); break;
        default: text += c;
        }
    }
}

// "]]>" cannot stand inside a section: it ends one section after "]]" and opens the next,
// whose first byte is the '>'. The parser joins adjacent sections again.
void appendCData(const std::string& value, std::string& text)
{
    text += "<![CDATA[";
    std::size_t start = 0;
    // For "a]]>b" end is 1: "a]]" is written, the section is closed and reopened, and start
    // becomes 3, which leaves ">b" for the last append.
    for (std::size_t end; (end = value.find("]]>", start)) != std::string::npos; start = end + 2)
        text.append(value, start, end + 2 - start).append("]]><![CDATA[");
    text.append(value, start, std::string::npos).append("]]>");
}

bool hasOnlyElementChildren(const Node& node)
{
    // True for a node without children too; writeElement has returned before that case can arise.
    return std::all_of(node.childBegin(), node.childEnd(),
                       [](const NodePtr& child) { return child->getType() == Node::element_node; });
}

void writeElement(const Node& node, std::string& text, int depth);

void writeChild(const Node& node, std::string& text, int depth)
{
    if (node.getType() == Node::element_node)
        writeElement(node, text, depth);
    else if (node.isCData())
        appendCData(node.getValue(), text);
    else
        appendText(node.getValue(), text);
}

void writeElement(const Node& node, std::string& text, int depth)
{
    text.append("<").append(node.getName());
    for (const auto& [name, value] : node.attributes()) {
        text.append(" ").append(name).append("=\"");
        appendAttributeValue(value, text);
        text += '"';
    }
    if (node.childBegin() == node.childEnd()) {
        text += "/>";
        return;
    }
    text += '>';
    // One text or CDATA child turns indentation off for this element: the added blanks could join
    // the text and change its value.
    const bool indent = hasOnlyElementChildren(node);
    for (auto child = node.childBegin(); child != node.childEnd(); ++child) {
        // Two blanks per level: children of an element at depth 0 get 2, and its end tag gets
        // none.
        if (indent)
            text.append("\n").append(2 * (depth + 1), ' ');
        writeChild(**child, text, depth + 1);
    }
    if (indent)
        text.append("\n").append(2 * depth, ' ');
    text.append("</").append(node.getName()).append(">");
}

} // namespace

void writeNode(const Node& node, std::string& text)
{
    if (node.getType() == Node::document_node) {
        // The children follow each other with nothing between them, and no XML declaration is
        // added here.
        for (auto child = node.childBegin(); child != node.childEnd(); ++child)
            writeChild(**child, text, 0);
        return;
    }
    writeChild(node, text, 0);
}

} // namespace ZXml

/*
 * Builds document trees from bytes, strings or files and writes them back as XML. Loading a file
 * goes through the buffer form, which converts the bytes to ANSI text before the parser fills an
 * empty document; the string form skips that conversion. Saving writes what toString returns.
 */
#include "ZXml/Document.h"

#include "Encoding.h"
#include "FileBytes.h"
#include "Parser.h"
#include "Writer.h"

namespace ZXml {

Document::Document() : Node(document_node, ztk::string()) {}

DocumentPtr Document::makeEmpty()
{
    return DocumentPtr(new Document());
}

DocumentPtr Document::makeFromBuffer(const void* bytes, std::size_t count)
{
    // A null pointer counts as no bytes, whatever count says.
    const std::string text = toAnsi(static_cast<const char*>(bytes), bytes ? count : 0);
    DocumentPtr document = makeEmpty();
    parseDocument(text, *document);
    return document;
}

// The text is 8-bit already: its declaration is not acted upon.
DocumentPtr Document::makeFromString(const ztk::string& text)
{
    DocumentPtr document = makeEmpty();
    parseDocument(text, *document);
    return document;
}

DocumentPtr Document::makeFromFile(const ztk::string& path)
{
    const std::string bytes = readFileBytes(path);
    return makeFromBuffer(bytes.data(), bytes.size());
}

NodePtr Document::root() const
{
    for (auto child = childBegin(); child != childEnd(); ++child)
        if ((*child)->getType() == element_node)
            return *child;
    return NodePtr();
}

void Document::addChild(const NodePtr& child, bool append)
{
    if (child.empty() || child->getType() != element_node)
        throw Exception("addChild: a document takes only its root element");
    // Both checks come before the tree is touched, so a refused child leaves the document
    // unchanged.
    if (!root().empty())
        throw Exception("addChild: the document has a root element already");
    appendChild(child, append);
}

ztk::string Document::toString() const
{
    // The declaration has to name the code page the text is in, since toAnsi goes by it when the
    // file is loaded again.
    std::string text = "<?xml version=\"1.0\" encoding=\"" + ansiEncodingName() + "\"?>\n";
    writeNode(*this, text);
    text += '\n';
    return text;
}

void Document::saveToFile(const ztk::string& path) const
{
    writeFileBytes(path, toString());
}

} // namespace ZXml

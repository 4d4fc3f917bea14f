#pragma once

#include <cstddef>

#include "ZXml/Exception.h"
#include "ZXml/Node.h"

namespace ZXml {

class Document;
using DocumentPtr = ztk::auto_ptr<Document>;

// A document node: at most one child, its root element.
class Document : public Node {
public:
    static DocumentPtr makeEmpty();
    // Parsers of a whole document. The text is read in the encoding its byte-order mark or
    // declaration gives: UTF-8 and UTF-16 are converted to the ANSI code page, 8-bit encodings
    // pass through. Document type declarations and elements nested deeper than
    // 1024 are refused. Anything that is not a
    // well-formed document with one root element throws Exception.
    static DocumentPtr makeFromBuffer(const void* bytes, std::size_t count);
    static DocumentPtr makeFromString(const ztk::string& text);
    // The path is an ANSI path.
    static DocumentPtr makeFromFile(const ztk::string& path);

    // The root element; empty for an empty document.
    NodePtr root() const;

    // A second root or character data throws Exception.
    void addChild(const NodePtr& child, bool append) override;

    // The declaration (version, the ANSI code page as encoding) and the root element.
    ztk::string toString() const override;
    void saveToFile(const ztk::string& path) const;

private:
    Document();
};

} // namespace ZXml

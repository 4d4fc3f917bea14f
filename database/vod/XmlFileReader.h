// Pull-reads one XML file with XmlLite and hands its elements, attributes and texts to a handler.
#pragma once

#include <string>
#include <string_view>

namespace vod {

class XmlEventHandler {
public:
    virtual ~XmlEventHandler() = default;
    // An element's local name; then each attribute that is not defaulted, then the end of its
    // start tag; a self-closing element is ended at once.
    virtual void onElementStart(std::wstring_view localName) = 0;
    virtual void onAttribute(std::wstring_view localName, std::wstring_view value) = 0;
    virtual void onStartTagEnd() = 0;
    // A plain text node; white space, CDATA, comments and processing instructions are not.
    virtual void onText(std::wstring_view value) = 0;
    virtual void onElementEnd() = 0;
};

// Reads the file at `path` (ANSI code page) to its end. Document type declarations are refused.
// Throws vod::Error naming the file and position when the file cannot be opened, is not
// well-formed, or the handler throws vod::Error.
void read_xml_file(const std::string& path, XmlEventHandler& handler);

} // namespace vod

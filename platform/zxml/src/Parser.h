// Reads 8-bit XML text into a document tree.
#pragma once

#include <string_view>

namespace ZXml {

class Document;

// Fills the empty document from text already in the ANSI code page. Character data that is
// white space only and holds no reference is indentation and is dropped; adjacent CDATA
// sections become one node. Elements nest at most 1024 deep. Throws Exception, with line and column, at the first fault.
void parseDocument(std::string_view text, Document& document);

} // namespace ZXml

// Serialises nodes as XML text that the parser reads back to the same tree.
#pragma once

#include <string>

namespace ZXml {

class Node;

// Appends the node (an element with its subtree, or character data) to text. Elements whose
// children are all elements are indented; any other content is written as it is.
void writeNode(const Node& node, std::string& text);

} // namespace ZXml

#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"
#include "ztk/variant.h"

namespace ZXml {

class Node;
using NodePtr = ztk::auto_ptr<Node>;

// One node of a document tree. All text is 8-bit in the ANSI code page; values are kept
// byte for byte (NULs included).
class Node : public ztk::ref_obj {
public:
    enum Type {
        element_node = 1,
        character_data_node = 3, // plain text and CDATA sections alike
        document_node = 9,
    };

    using Children = std::vector<NodePtr>;
    using ChildIterator = Children::const_iterator;
    // Attributes in the order they were first set.
    using Attributes = std::vector<std::pair<ztk::string, ztk::string>>;

    int getType() const { return m_type; }
    bool isCData() const { return m_cdata; }
    // The element's name; empty for other nodes.
    const ztk::string& getName() const { return m_name; }

    // Character data: its bytes. Element: its character-data children joined in order.
    ztk::string getValue() const;
    // Character data: replaces the bytes. Element: replaces every child by one text node
    // (none for an empty text).
    void setValue(const ztk::string& value);

    bool hasAttribute(const ztk::string& name) const;
    // The attribute's text as a string variant, or the default when the attribute is absent.
    ztk::variant getAttribute(const ztk::string& name, const ztk::variant& defaultValue = ztk::variant()) const;
    // Stores the value's text; a variant of another type is rendered as its string form.
    void setAttribute(const ztk::string& name, const ztk::variant& value);
    const Attributes& attributes() const { return m_attributes; }

    // Appends (true) or prepends (false). Only elements and documents take children; a
    // document takes one element and no character data.
    virtual void addChild(const NodePtr& child, bool append);
    ChildIterator childBegin() const { return m_children.begin(); }
    ChildIterator childEnd() const { return m_children.end(); }

    // The first child element of that name, searching the whole subtree (depth first, in
    // document order) when recursive is true; empty when there is none.
    NodePtr findChild(const ztk::string& name, bool recursive) const;
    // Every child element of that name, in document order.
    std::vector<NodePtr> findChildren(const ztk::string& name) const;

    // The node as XML text, without a declaration.
    virtual ztk::string toString() const;

protected:
    Node(Type type, const ztk::string& name);
    void appendChild(const NodePtr& child, bool append);

private:
    friend NodePtr makeElement(const ztk::string& name);
    friend NodePtr makeText(const ztk::string& text);
    friend NodePtr makeCData(const ztk::string& bytes);

    void requireElement(const char* operation) const;

    Type m_type;
    bool m_cdata = false;
    ztk::string m_name;
    ztk::string m_value;
    Attributes m_attributes;
    // Position of each attribute in m_attributes, so that large elements stay linear to build.
    std::unordered_map<std::string, std::size_t> m_attributeIndex;
    Children m_children;
};

NodePtr makeElement(const ztk::string& name);
NodePtr makeText(const ztk::string& text);
// A CDATA section holding exactly these bytes; the writer splits it where the bytes hold "]]>".
NodePtr makeCData(const ztk::string& bytes);

} // namespace ZXml

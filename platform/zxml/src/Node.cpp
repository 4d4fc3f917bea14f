/*
 * Holds the tree: an element keeps its attributes and its children in order, and character data is
 * a child node of its own. Attributes live in a vector, with an index from name to position beside
 * it, and the two must change together. The make functions check names and build nodes, and the
 * add functions link them through shared pointers.
 */
#include "ZXml/Node.h"

#include "ZXml/Exception.h"
#include "Syntax.h"
#include "Writer.h"

#include <algorithm>

namespace ZXml {

Node::Node(Type type, const ztk::string& name) : m_type(type), m_name(name) {}

void Node::requireElement(const char* operation) const
{
    if (m_type != element_node)
        throw Exception(ztk::string(operation) + ": the node is not an element");
}

ztk::string Node::getValue() const
{
    if (m_type == character_data_node)
        return m_value;
    ztk::string text;
    // Only direct children count: "a<b>c</b>d" gives "ad".
    for (const NodePtr& child : m_children)
        if (child->getType() == character_data_node)
            text += child->m_value;
    return text;
}

void Node::setValue(const ztk::string& value)
{
    if (m_type == character_data_node) {
        m_value = value;
        return;
    }
    requireElement("setValue");
    // Child elements go as well, not just text. An empty value leaves no child at all.
    m_children.clear();
    if (!value.empty())
        m_children.push_back(makeText(value));
}

bool Node::hasAttribute(const ztk::string& name) const
{
    return m_attributeIndex.count(name) != 0;
}

ztk::variant Node::getAttribute(const ztk::string& name, const ztk::variant& defaultValue) const
{
    const auto found = m_attributeIndex.find(name);
    if (found == m_attributeIndex.end())
        return defaultValue;
    return ztk::variant(m_attributes[found->second].second);
}

void Node::setAttribute(const ztk::string& name, const ztk::variant& value)
{
    requireElement("setAttribute");
    if (!isXmlName(name))
        throw Exception("setAttribute: '" + name + "' is not an XML name");
    // Converted before the index is touched, so a conversion that throws leaves no entry without
    // its attribute.
    const ztk::string text = value;
    // The size before the push is the position the new attribute gets: 2 when two are stored. For
    // a known name emplace changes nothing, and the old value is replaced in its place.
    const auto [found, added] = m_attributeIndex.emplace(name, m_attributes.size());
    if (!added) {
        m_attributes[found->second].second = text;
        return;
    }
    m_attributes.emplace_back(name, text);
}

void Node::addChild(const NodePtr& child, bool append)
{
    requireElement("addChild");
    appendChild(child, append);
}

void Node::appendChild(const NodePtr& child, bool append)
{
    if (child.empty() || child->getType() == document_node || child.get() == this)
        throw Exception("addChild: not a node that can be a child");
    // A node already in the tree is not refused: it then stands in both places.
    m_children.insert(append ? m_children.end() : m_children.begin(), child);
}

NodePtr Node::findChild(const ztk::string& name, bool recursive) const
{
    for (const NodePtr& child : m_children) {
        if (child->getType() != element_node)
            continue;
        if (child->m_name == name)
            return child;
        // Depth first: a child's whole subtree is searched before its next sibling.
        if (recursive)
            if (NodePtr found = child->findChild(name, true))
                return found;
    }
    return NodePtr();
}

std::vector<NodePtr> Node::findChildren(const ztk::string& name) const
{
    std::vector<NodePtr> found;
    for (const NodePtr& child : m_children)
        if (child->getType() == element_node && child->m_name == name)
            found.push_back(child);
    return found;
}

ztk::string Node::toString() const
{
    std::string text;
    writeNode(*this, text);
    return text;
}

NodePtr makeElement(const ztk::string& name)
{
    if (!isXmlName(name))
        throw Exception("makeElement: '" + name + "' is not an XML name");
    return NodePtr(new Node(Node::element_node, name));
}

NodePtr makeText(const ztk::string& text)
{
    NodePtr node(new Node(Node::character_data_node, ztk::string()));
    node->m_value = text;
    return node;
}

NodePtr makeCData(const ztk::string& bytes)
{
    NodePtr node = makeText(bytes);
    node->m_cdata = true;
    return node;
}

} // namespace ZXml

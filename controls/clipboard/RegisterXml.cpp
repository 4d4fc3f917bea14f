/*
 * Builds and reads the XML elements that refer to registers. Parsing goes from text to root to the
 * "Registers" node, whose element children can then be turned back into references. Bad text
 * surfaces as an exception, while a missing "Registers" gives an empty pointer.
 */
#include "clipboard/RegisterXml.h"

#include <ZXml/Document.h>
#include <ZXml/Exception.h>

namespace KavrelCtrls::clipxml {

namespace {

constexpr const char* registerUidName = "Register_UID";
constexpr const char* accessorUidName = "Accessor_UID";
constexpr const char* chipNameName = "Chip_Name";

ztk::string attributeText(const ZXml::Node& element, const char* name)
{
    // The empty default makes a missing attribute look the same as an empty one.
    return element.getAttribute(name, ztk::variant(ztk::string()));
}

} // namespace

ZXml::NodePtr makeRegisterElement(const RegisterReference& reference)
{
    ZXml::NodePtr element = ZXml::makeElement(registerName);
    element->setAttribute(registerUidName, ztk::variant(reference.registerUid));
    element->setAttribute(accessorUidName, ztk::variant(reference.accessorUid));
    element->setAttribute(chipNameName, ztk::variant(reference.chipName));
    return element;
}

RegisterReference referenceOf(const ZXml::Node& element)
{
    // The order must match the fields of RegisterReference, since all three are strings and a swap
    // would still compile.
    return {attributeText(element, registerUidName), attributeText(element, accessorUidName),
            attributeText(element, chipNameName)};
}

std::vector<ZXml::NodePtr> elementChildren(const ZXml::NodePtr& node)
{
    std::vector<ZXml::NodePtr> children;
    // An empty node gives an empty list, so the result of registersOf can be passed in unchecked.
    if (!node)
        return children;
    for (auto child = node->childBegin(); child != node->childEnd(); ++child)
        if ((*child)->getType() == ZXml::Node::element_node)
            children.push_back(*child);
    return children;
}

ZXml::NodePtr rootOf(const ztk::string& text)
{
    const ZXml::DocumentPtr document = ZXml::Document::makeFromString(text);
    ZXml::NodePtr root = document ? document->root() : ZXml::NodePtr();
    if (!root)
        throw ZXml::Exception("The text holds no root element.");
    return root;
}

ZXml::NodePtr registersOf(const ztk::string& text)
{
    return rootOf(text)->findChild(registersName, false);
}

} // namespace KavrelCtrls::clipxml

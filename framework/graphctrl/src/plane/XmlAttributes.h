#pragma once

// Reading and writing the diagram elements' attributes and child lists.
#include <functional>

#include "ZXml/Node.h"
#include "ztk/variant.h"

namespace Zfw::Graph::PlaneCtrl::Xml {

inline long readLong(const ZXml::NodePtr& node, const char* name, long fallback)
{
    return static_cast<long>(node->getAttribute(name, ztk::variant(fallback)));
}

inline unsigned long readUnsigned(const ZXml::NodePtr& node, const char* name, unsigned long fallback)
{
    return static_cast<unsigned long>(node->getAttribute(name, ztk::variant(fallback)));
}

// A value written as unsigned that the reader keeps signed: either rendering reads back.
inline long readLongWrittenUnsigned(const ZXml::NodePtr& node, const char* name, long fallback)
{
    ztk::variant value = node->getAttribute(name, ztk::variant(fallback));
    try {
        return static_cast<long>(static_cast<unsigned long>(value));
    } catch (const ztk::variant::exception&) {
        return static_cast<long>(value);
    }
}

inline ztk::string readText(const ZXml::NodePtr& node, const char* name, const char* fallback)
{
    return static_cast<ztk::string>(node->getAttribute(name, ztk::variant(fallback)));
}

// Every element child of the named child element, in document order. A missing list element
// throws the toolkit's null-pointer exception, before any child is visited.
inline void forEachListedElement(const ZXml::NodePtr& node, const char* listName,
                                 const std::function<void(const ZXml::NodePtr&)>& visit)
{
    ZXml::NodePtr list = node->findChild(listName, false);
    for (auto it = list->childBegin(); it != list->childEnd(); ++it)
        if ((*it)->getType() == ZXml::Node::element_node)
            visit(*it);
}

} // namespace Zfw::Graph::PlaneCtrl::Xml

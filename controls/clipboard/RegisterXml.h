// The XML that carries registers by reference on the clipboard and in drags: a root
// "XML-Clipboard" holding "Registers" with one "Register" element per register, each naming the
// register's database object, its accessor feature and the chip that owns the accessor.
#pragma once

#include "ControlsApi.h"

#include <ZXml/Node.h>
#include <ztk/string.h>

#include <vector>

namespace KavrelCtrls::clipxml {

inline constexpr const char* rootName = "XML-Clipboard";
inline constexpr const char* registersName = "Registers";
inline constexpr const char* registerName = "Register";

// What one "Register" element says; a missing attribute reads as the empty text.
struct RegisterReference {
    ztk::string registerUid;
    ztk::string accessorUid;
    ztk::string chipName;
};

KAVRELCTRLS_API ZXml::NodePtr makeRegisterElement(const RegisterReference& reference);
KAVRELCTRLS_API RegisterReference referenceOf(const ZXml::Node& element);

// The element children of the node in document order; other nodes are skipped.
KAVRELCTRLS_API std::vector<ZXml::NodePtr> elementChildren(const ZXml::NodePtr& node);

// The root element of a well-formed text; throws ZXml::Exception otherwise.
KAVRELCTRLS_API ZXml::NodePtr rootOf(const ztk::string& text);
// The root's first child element "Registers"; empty when there is none. Throws ZXml::Exception
// when the text is not well-formed.
KAVRELCTRLS_API ZXml::NodePtr registersOf(const ztk::string& text);

} // namespace KavrelCtrls::clipxml

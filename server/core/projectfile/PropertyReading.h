// Reading "property" elements back into an object: the element's properties by flagged name,
// and applying them to the object without touching its readonly or nonpersist properties.
#pragma once

#include "ServerPointers.h"

#include <ZXml/ZXml.h>

#include <map>
#include <string>

namespace CKavrel::projectfile {

// Flagged name to value, in ascending order of flagged names.
using PropertyMap = std::map<std::wstring, std::wstring>;

// The element's "property" children in document order, those without a name passed over; a
// later element of the same flagged name replaces an earlier one.
PropertyMap collectProperties(const ZXml::NodePtr& element);

// Sets each property by its flagged name, unless the object's property of that plain name is
// flagged "readonly" or "nonpersist".
void applyProperties(IKV_Properties* object, const PropertyMap& properties);

// The attribute's text ("" when it is missing).
std::wstring attributeOf(const ZXml::NodePtr& element, const char* name);

} // namespace CKavrel::projectfile

/*
 * Turns the "property" elements of a project document back into properties of an object.
 * collectProperties gathers the direct children into a map by flagged name, and applyProperties
 * then writes that map to the object, whose own flags decide what may be overwritten.
 */
#include "PropertyReading.h"

#include "ObjectProperties.h"
#include "ProjectFileText.h"

#include <kcl/PropertyHelper.h>

namespace CKavrel::projectfile {

std::wstring attributeOf(const ZXml::NodePtr& element, const char* name)
{
    // The empty string is the default for a missing attribute, so callers cannot tell a missing
    // attribute from an empty one.
    return fromAnsi(static_cast<ztk::string>(element->getAttribute(name, ztk::variant(ztk::string()))));
}

PropertyMap collectProperties(const ZXml::NodePtr& element)
{
    PropertyMap properties;
    for (auto child = element->childBegin(); child != element->childEnd(); ++child) {
        if ((*child)->getType() != ZXml::Node::element_node || (*child)->getName() != "property")
            continue;
        const std::wstring name = attributeOf(*child, "name");
        if (!name.empty())
            properties[name] = fromAnsi((*child)->getValue());
    }
    return properties;
}

void applyProperties(IKV_Properties* object, const PropertyMap& properties)
{
    for (const auto& [flagged, value] : properties) {
        kcl::PropertyHelper::AttributeSet ignored;
        const std::wstring plain = textOf(kcl::PropertyHelper::splitName(_bstr_t(flagged.c_str()), ignored));
        // The flags are those the object holds now, not those in the flagged name: a property the
        // object does not have yet is set even if its name carries "readonly".
        if (hasProperty(object, plain) &&
            (hasPropertyFlag(object, plain, L"readonly") || hasPropertyFlag(object, plain, L"nonpersist")))
            continue;
        setProperty(object, flagged, value);
    }
}

} // namespace CKavrel::projectfile

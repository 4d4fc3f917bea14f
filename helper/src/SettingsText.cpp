#include "SettingsText.h"

#include "AnsiText.h"
#include "HelperExceptions.h"

#include <ZXml/ZXml.h>

#include <windows.h>

namespace CKavrel {
namespace {

ztk::string toAnsi(const std::wstring& text)
{
    return ztk::string(ansiText(text));
}

// A name is a key: one that the code page would change is refused, not renamed.
ztk::string nameToAnsi(const std::wstring& name)
{
    std::string converted;
    if (!ansiTextExact(name, converted))
        throw ESettings::nameNotKept(name);
    return ztk::string(std::move(converted));
}

std::wstring fromAnsi(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), converted.data(), length);
    return converted;
}

std::wstring attributeText(const ZXml::NodePtr& element, const char* name)
{
    const ztk::string value = element->getAttribute(name, ztk::variant(ztk::string()));
    return fromAnsi(value);
}

} // namespace

std::wstring settingsToText(const SettingsMap& settings)
{
    const ZXml::NodePtr root = ZXml::makeElement("settings");
    root->setAttribute("FormatVersion", ztk::variant(ztk::string("1")));
    for (const auto& [name, value] : settings) {
        const ZXml::NodePtr property = ZXml::makeElement("property");
        property->setAttribute("name", ztk::variant(nameToAnsi(name)));
        property->setAttribute("value", ztk::variant(toAnsi(value)));
        root->addChild(property, true);
    }
    return fromAnsi(root->toString());
}

SettingsMap settingsFromText(const std::wstring& text)
{
    const ZXml::DocumentPtr document = ZXml::Document::makeFromString(toAnsi(text));
    const ZXml::NodePtr root = document->root();
    if (attributeText(root, "FormatVersion") != L"1")
        throw ESettings::invalidVersion();
    SettingsMap settings;
    for (const ZXml::NodePtr& property : root->findChildren("property"))
        settings[attributeText(property, "name")] = attributeText(property, "value");
    return settings;
}

} // namespace CKavrel

#include "SettingsText.h"

#include "HelperExceptions.h"

#include <ZXml/ZXml.h>

#include <windows.h>

namespace CKavrel {
namespace {

ztk::string toAnsi(const std::wstring& text)
{
    if (text.empty())
        return ztk::string();
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), converted.data(), length, nullptr,
                        nullptr);
    return ztk::string(converted.c_str(), static_cast<unsigned int>(converted.size()));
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
        property->setAttribute("name", ztk::variant(toAnsi(name)));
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

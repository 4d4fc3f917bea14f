#include "SettingsText.h"

#include "AnsiText.h"
#include "HelperExceptions.h"

#include <ZXml/ZXml.h>

#include <windows.h>

#include <algorithm>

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

// While a text is parsed, what the code page lacks stands as kLost, so that a name that lost a
// character is told from one that holds a real "?"; values get their "?" back.
constexpr char kLost = '\x01';

void restoreLost(std::wstring& value)
{
    std::replace(value.begin(), value.end(), static_cast<wchar_t>(kLost), L'?');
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
    // A text that holds the marker itself is converted plainly.
    const bool marked = text.find(static_cast<wchar_t>(kLost)) == std::wstring::npos;
    const ZXml::DocumentPtr document =
        ZXml::Document::makeFromString(ztk::string(ansiText(text, marked ? kLost : '?')));
    const ZXml::NodePtr root = document->root();
    if (attributeText(root, "FormatVersion") != L"1")
        throw ESettings::invalidVersion();
    SettingsMap settings;
    for (const ZXml::NodePtr& property : root->findChildren("property")) {
        std::wstring name = attributeText(property, "name");
        std::wstring value = attributeText(property, "value");
        if (marked && name.find(static_cast<wchar_t>(kLost)) != std::wstring::npos) {
            restoreLost(name);
            throw ESettings::nameNotKept(name);
        }
        if (marked)
            restoreLost(value);
        settings[name] = std::move(value);
    }
    return settings;
}

} // namespace CKavrel

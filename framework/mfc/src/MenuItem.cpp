/*
 * Menu entries carry a kind, a priority and, where they have text, one caption string. A button's
 * caption can pack several texts separated by newlines: the title first, then a status text, then
 * a tooltip. Nothing is split at construction; each getter of the button parses the caption anew.
 * Comparison builds up through the classes, each level checking its own field and then calling its
 * base's comparison by qualified name.
 */
#include "Zfw/Mfc/MenuItem.h"

#include <afxwin.h>

#include "ResourceString.h"

namespace Zfw {
namespace Mfc {

namespace {

ztk::string withoutAmpersands(ztk::string text)
{
    text.remove("&");
    return text;
}

} // namespace

MenuItem::MenuItem(unsigned long priority, Type type) : type(type), priority(priority) {}

MenuItem::~MenuItem() = default;

bool MenuItem::operator==(const MenuItem& other) const
{
    return type == other.type && priority == other.priority;
}

bool MenuItem::operator!=(const MenuItem& other) const
{
    // The qualified name keeps the comparison at this level, so just kind and priority count here,
    // whatever a derived class defines.
    return !MenuItem::operator==(other);
}

MenuItem::Separator::Separator(unsigned long priority) : MenuItem(priority, separator) {}

MenuItem::ButtonText::ButtonText(unsigned int stringId, unsigned long priority, Type type)
    : MenuItem(priority, type), caption(loadResourceString(stringId))
{
}

MenuItem::ButtonText::ButtonText(const ztk::string& caption, unsigned long priority, Type type)
    : MenuItem(priority, type), caption(caption)
{
}

bool MenuItem::ButtonText::operator==(const ButtonText& other) const
{
    return caption == other.caption && MenuItem::operator==(other);
}

bool MenuItem::ButtonText::operator!=(const ButtonText& other) const
{
    return !ButtonText::operator==(other);
}

ztk::string MenuItem::ButtonText::getTitle() const
{
    return caption;
}

MenuItem::ButtonPopUp::ButtonPopUp(unsigned int stringId, unsigned long priority)
    : ButtonText(stringId, priority, popup)
{
}

MenuItem::ButtonPopUp::ButtonPopUp(const ztk::string& caption, unsigned long priority)
    : ButtonText(caption, priority, popup)
{
}

MenuItem::Button::Button(unsigned int messId, unsigned int stringId, unsigned long priority)
    : ButtonText(stringId, priority, command), messId(messId)
{
}

MenuItem::Button::Button(unsigned int messId, const ztk::string& caption, unsigned long priority)
    : ButtonText(caption, priority, command), messId(messId)
{
}

// Without a newline, find gives npos and substr returns the whole caption. An ampersand or a tab
// with a shortcut stays in the title: "&Open\tCtrl+O\nOpens a file" gives "&Open\tCtrl+O".
ztk::string MenuItem::Button::getTitle() const
{
    const ztk::string& text = getCaption();
    return text.substr(0, text.find('\n'));
}

bool MenuItem::Button::operator==(const Button& other) const
{
    return messId == other.messId && ButtonText::operator==(other);
}

bool MenuItem::Button::operator!=(const Button& other) const
{
    return !Button::operator==(other);
}

// Takes the text between the first and second newline, or up to the end if there is just one. A
// caption without newline falls back to its title, cut at the tab: "Save\tCtrl+S" gives "Save".
ztk::string MenuItem::Button::getStatusString() const
{
    const ztk::string& text = getCaption();
    const auto firstNewline = text.find('\n');
    if (firstNewline == ztk::string::npos) {
        ztk::string prompt = withoutAmpersands(text);
        return prompt.substr(0, prompt.find('\t'));
    }
    const auto secondNewline = text.find('\n', firstNewline + 1);
    const auto end = secondNewline == ztk::string::npos ? text.size() : secondNewline;
    // The extra 1 leaves out the first newline itself. In "A\nBC\nD" the newlines are at 1 and 4,
    // so 4 - 1 - 1 = 2 characters are taken from index 2, which is "BC".
    return text.substr(firstNewline + 1, end - firstNewline - 1);
}

// Works on a copy in which the tab becomes an opening bracket, so "Save\tCtrl+S" gives "Save
// (Ctrl+S)". If the caption has newlines, the part after the last one is returned instead,
// ampersands included.
ztk::string MenuItem::Button::getTooltip() const
{
    ztk::string text = getCaption();
    const auto tab = text.find('\t');
    if (tab != ztk::string::npos) {
        text.std::string::replace(tab, 1, " (");
        // Searched after the replacement, which makes the text one character longer and would
        // leave an earlier position off by one.
        const auto newline = text.find('\n');
        text.insert(newline == ztk::string::npos ? text.size() : newline, ")");
    }
    const auto lastNewline = text.rfind('\n');
    if (lastNewline == ztk::string::npos)
        return withoutAmpersands(text);
    return text.substr(lastNewline + 1);
}

MenuHandler::~MenuHandler() = default;

} // namespace Mfc
} // namespace Zfw

#pragma once

#include <vector>

#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// An entry a component adds to the main menu: a popup, a command or a separator, placed by its
// order number. Items never change after construction.
//
// A command's caption reads "caption[\taccelerator][\nstatus prompt[\ntooltip]]"; a caption
// given as a string id is loaded from the resource module current at construction (an id not
// found gives an empty caption).
class ZFWMFC_API MenuItem : public ztk::ref_obj {
public:
    enum Type : unsigned long { separator = 0, popup = 1, command = 2 };

    class Separator;
    class ButtonText;
    class ButtonPopUp;
    class Button;

    ~MenuItem() override;

    // Same type and order number.
    virtual bool operator==(const MenuItem& other) const;
    virtual bool operator!=(const MenuItem& other) const;

    Type getType() const { return type; }
    unsigned long getPriority() const { return priority; }

protected:
    MenuItem(unsigned long priority, Type type);

private:
    Type type;
    unsigned long priority;
};

class ZFWMFC_API MenuItem::Separator : public MenuItem {
public:
    explicit Separator(unsigned long priority);
};

class ZFWMFC_API MenuItem::ButtonText : public MenuItem {
public:
    using MenuItem::operator==;
    using MenuItem::operator!=;
    // Equal captions (exact), type and order number.
    virtual bool operator==(const ButtonText& other) const;
    virtual bool operator!=(const ButtonText& other) const;
    // The caption as given.
    virtual ztk::string getTitle() const;

protected:
    ButtonText(unsigned int stringId, unsigned long priority, Type type);
    ButtonText(const ztk::string& caption, unsigned long priority, Type type);

    const ztk::string& getCaption() const { return caption; }

private:
    ztk::string caption;
};

class ZFWMFC_API MenuItem::ButtonPopUp : public ButtonText {
public:
    ButtonPopUp(unsigned int stringId, unsigned long priority);
    ButtonPopUp(const ztk::string& caption, unsigned long priority);
};

class ZFWMFC_API MenuItem::Button : public ButtonText {
public:
    Button(unsigned int messId, unsigned int stringId, unsigned long priority);
    Button(unsigned int messId, const ztk::string& caption, unsigned long priority);

    // The caption up to its first newline (with its tab and accelerator text).
    ztk::string getTitle() const override;
    using ButtonText::operator==;
    using ButtonText::operator!=;
    // Equal command ids, captions, types and order numbers.
    virtual bool operator==(const Button& other) const;
    virtual bool operator!=(const Button& other) const;
    // The status-bar prompt: the part after the first newline, or (without newline) the
    // caption less its ampersands and its accelerator.
    virtual ztk::string getStatusString() const;
    // The tooltip: the part after the last newline, or (without newline) the caption less its
    // ampersands, with the accelerator in parentheses.
    virtual ztk::string getTooltip() const;

    unsigned int getMessID() const { return messId; }

private:
    unsigned int messId;
};

typedef std::vector<ztk::auto_ptr<MenuItem>> MenuItemList;

// A data-free menu handler contract, kept for components that want one.
class ZFWMFC_API MenuHandler {
public:
    MenuHandler() = default;
    MenuHandler(const MenuHandler&) = default;
    MenuHandler& operator=(const MenuHandler&) = default;
    virtual ~MenuHandler();

    virtual unsigned int getMenuButtonNumber() = 0;
    virtual ztk::auto_ptr<MenuItem> getMenuButton(unsigned int index) = 0;
    virtual MenuItemList getMenuItemList(const ztk::string& popupTitle) = 0;
    virtual bool handlesCommand(unsigned int messId) = 0;
    virtual bool onCommand(unsigned int messId) = 0;
    virtual bool isCommandEnabled(unsigned int messId) = 0;
    virtual bool isCommandChecked(unsigned int messId) = 0;
};

} // namespace Mfc
} // namespace Zfw

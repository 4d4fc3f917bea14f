#pragma once

#include <afxwin.h>

#include <utility>
#include <vector>

#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// A named toolbar a component offers: items placed by their order numbers. Toolbars of one
// name from all components are merged with concatenate and put in order with normalize.
class ZFWMFC_API ToolBar : public ztk::ref_obj {
public:
    class Item;
    class Separator;
    class Button;
    class Combo;
    class Slider;
    class Bitmap;

    typedef std::vector<ztk::auto_ptr<Item>> Items;
    typedef Items::const_iterator const_iterator;

    ToolBar(const ztk::string& name, bool isDefault, unsigned long priority);
    // The name is a string of the resource module current at the call (empty when missing).
    ToolBar(unsigned int nameId, unsigned long priority, bool isDefault);
    ~ToolBar() override;

    bool isDefault() const { return defaultFlag; }
    const ztk::string& getName() const { return name; }
    unsigned long getPriority() const { return priority; }
    const_iterator getItemsBegin() const { return items.begin(); }
    const_iterator getItemsEnd() const { return items.end(); }

    void addItem(const ztk::auto_ptr<Item>& item);
    // The first item whose getMessageID is id (a separator answers 0); the end when none.
    const_iterator findItem(unsigned long id) const;
    // Appends other's items (shared, not copied); default when either toolbar was.
    void concatenate(const ToolBar& other);
    // Sorts by order number and drops each item equal to the one kept before it: separators
    // equal separators, other items equal items with the same command id.
    void normalize();

private:
    ztk::string name;
    Items items;
    bool defaultFlag;
    unsigned long priority;
};

class ZFWMFC_API ToolBar::Item : public ztk::ref_obj {
public:
    enum item_type : unsigned long { separator = 0, button = 1, combo = 2, slider = 3 };

    Item(unsigned long priority, item_type type);
    ~Item() override;

    virtual item_type getType() const { return type; }
    virtual unsigned long getPriority() const { return priority; }
    virtual HBITMAP getIcon() const { return nullptr; }
    virtual unsigned long getMessageID() const { return 0; }
    virtual ztk::string getStatusString() const { return ztk::string(); }
    virtual ztk::string getTooltipString() const { return ztk::string(); }

private:
    item_type type;
    unsigned long priority;
};

class ZFWMFC_API ToolBar::Separator : public Item {
public:
    explicit Separator(unsigned long priority);
};

class ZFWMFC_API ToolBar::Button : public Item {
public:
    Button(unsigned long priority, unsigned long messId);
    unsigned long getMessageID() const override { return messId; }

private:
    unsigned long messId;
};

class ZFWMFC_API ToolBar::Combo : public Item {
public:
    // The window side of a toolbar combo box (the shell's toolbar control). Indices and counts
    // follow the combo box's conventions (errors and no selection are all ones).
    class ZFWMFC_API Proxy : public ztk::ref_obj {
    public:
        ~Proxy() override;
        virtual void initialize(const ztk::string& label, bool labelLeft) = 0;
        virtual unsigned long addString(const ztk::string& text) = 0;
        virtual unsigned long insertString(unsigned long index, const ztk::string& text) = 0;
        virtual unsigned long removeString(unsigned long index) = 0;
        virtual unsigned long getCount() = 0;
        virtual unsigned long selectString(unsigned long start, const ztk::string& text) = 0;
        virtual unsigned long getCurSel() = 0;
        virtual unsigned long setCurSel(unsigned long index) = 0;
        virtual ztk::string getLBText(unsigned long index) = 0;
        virtual void showDropDown(bool show) = 0;
        virtual bool getDroppedState() = 0;
        virtual ztk::string getEditText() = 0;
        virtual void setEditText(const ztk::string& text) = 0;
        virtual void setEditSel(long start, long end) = 0;
        virtual void getEditSel(long& start, long& end) = 0;
    };

    // Sent when Enter is pressed in a toolbar combo.
    static const unsigned int MID_CBN_ENTER_PRESSED;

    // No label; the label flag true.
    Combo(unsigned long priority, unsigned long messId, unsigned long comboId, const CRect& rect, unsigned long style);
    Combo(unsigned long priority, unsigned long messId, unsigned long comboId, const CRect& rect,
          const ztk::string& label, bool labelLeft, unsigned long style);

    unsigned long getMessageID() const override { return messId; }
    virtual unsigned long getComboID() const { return comboId; }
    virtual CRect getItemRect() const { return rect; }
    virtual unsigned long getStyle() const { return style; }

    // Kept as a plain pointer: the caller keeps the proxy alive while the item uses it. A proxy
    // is initialised with the label at once.
    void setProxy(Proxy* proxy);

    // Forwarded to the proxy; it must be attached.
    unsigned long addString(const ztk::string& text) { return proxy->addString(text); }
    unsigned long insertString(unsigned long index, const ztk::string& text) { return proxy->insertString(index, text); }
    unsigned long removeString(unsigned long index) { return proxy->removeString(index); }
    unsigned long getCount() { return proxy->getCount(); }
    unsigned long selectString(unsigned long start, const ztk::string& text) { return proxy->selectString(start, text); }
    unsigned long getCurSel() { return proxy->getCurSel(); }
    unsigned long setCurSel(unsigned long index) { return proxy->setCurSel(index); }
    ztk::string getLBText(unsigned long index) { return proxy->getLBText(index); }
    void showDropDown(bool show) { proxy->showDropDown(show); }
    bool getDroppedState() { return proxy->getDroppedState(); }
    ztk::string getEditText() { return proxy->getEditText(); }
    void setEditText(const ztk::string& text) { proxy->setEditText(text); }
    void setEditSel(long start, long end) { proxy->setEditSel(start, end); }
    void getEditSel(long& start, long& end) { proxy->getEditSel(start, end); }

private:
    unsigned long comboId;
    unsigned long messId;
    CRect rect;
    unsigned long style;
    ztk::string label;
    bool labelLeft;
    Proxy* proxy;
};

class ZFWMFC_API ToolBar::Slider : public Item {
public:
    // The window side of a toolbar slider (the shell's toolbar control).
    class ZFWMFC_API Proxy : public ztk::ref_obj {
    public:
        ~Proxy() override;
        virtual std::pair<long, long> getRange() = 0;
        virtual void setRange(long minimum, long maximum) = 0;
        virtual long getPos() = 0;
        virtual void setPos(long position) = 0;
        virtual unsigned long getTicsCount() = 0;
        virtual void setTicsCount(unsigned long count) = 0;
        virtual long getTic(unsigned long index) = 0;
        virtual bool setTic(long position) = 0;
        virtual void setTicFreq(long frequency) = 0;
    };

    // Sent when a toolbar slider's thumb has moved.
    static const unsigned int MID_SLIDER_THUMB_MOVED;

    Slider(unsigned long priority, unsigned long messId, unsigned long sliderId, const CRect& rect, unsigned long style);

    unsigned long getMessageID() const override { return messId; }
    virtual unsigned long getSliderID() const { return sliderId; }
    virtual CRect getItemRect() const { return rect; }
    virtual unsigned long getStyle() const { return style; }

    void setProxy(Proxy* attached) { proxy = attached; }

    std::pair<long, long> getRange() { return proxy->getRange(); }
    void setRange(long minimum, long maximum) { proxy->setRange(minimum, maximum); }
    long getPos() { return proxy->getPos(); }
    void setPos(long position) { proxy->setPos(position); }
    unsigned long getTicsCount() { return proxy->getTicsCount(); }
    void setTicsCount(unsigned long count) { proxy->setTicsCount(count); }
    long getTic(unsigned long index) { return proxy->getTic(index); }
    bool setTic(long position) { return proxy->setTic(position); }
    void setTicFreq(long frequency) { proxy->setTicFreq(frequency); }

private:
    unsigned long sliderId;
    unsigned long messId;
    CRect rect;
    unsigned long style;
    Proxy* proxy;
};

// A command's button image, caption ("caption[\taccelerator][\nprompt[\ntooltip]]") and
// button group. The image is owned; a bitmap that did not load leaves it null.
class ZFWMFC_API ToolBar::Bitmap : public ztk::ref_obj {
public:
    // Strings and the bitmap resource of the resource module current at the call.
    Bitmap(unsigned long messId, unsigned int captionId, unsigned int bitmapId, unsigned int groupId);
    // A bitmap file, its grey shades mapped to the button colours.
    Bitmap(unsigned long messId, const ztk::string& caption, const ztk::string& bitmapPath, const ztk::string& group);
    // Takes the handle over.
    Bitmap(unsigned long messId, const ztk::string& caption, HBITMAP image, const ztk::string& group);
    ~Bitmap() override;

    unsigned long getMessID() const { return messId; }
    HBITMAP getIcon() const { return image; }
    const ztk::string& getButtonGroup() const { return group; }
    // As MenuItem::Button's, applied to the caption.
    ztk::string getStatusString() const;
    ztk::string getTooltip() const;

private:
    unsigned long messId;
    ztk::string caption;
    ztk::string group;
    HBITMAP image;
};

} // namespace Mfc
} // namespace Zfw

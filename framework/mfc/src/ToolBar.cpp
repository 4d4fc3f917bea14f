/*
 * Holds the description of a toolbar: a list of separators, buttons, combos and sliders, each with
 * a priority, and separately the bitmaps that give a message ID its image and texts. Toolbars are
 * filled with addItem, joined with concatenate and then put in order by normalize, which is the
 * only step here that sorts or drops items. Combos and sliders reach their real controls through a
 * proxy that is null at first.
 */
#include "Zfw/Mfc/ToolBar.h"

#include <algorithm>

#include "ResourceString.h"
#include "Zfw/Mfc/MenuItem.h"
#include "Zfw/Stingray/Miscellaneous.h"

namespace Zfw {
namespace Mfc {

namespace {

// Two separators are the same whatever their priorities, and a separator never equals another kind
// of item. Other items are compared by message ID alone, so a button and a combo of one ID count
// as the same.
bool sameItem(const ToolBar::Item& kept, const ToolBar::Item& next)
{
    if (kept.getType() == ToolBar::Item::separator || next.getType() == ToolBar::Item::separator)
        return kept.getType() == next.getType();
    return kept.getMessageID() == next.getMessageID();
}

HBITMAP takeHandle(CBitmap& bitmap, bool loaded)
{
    if (!loaded)
        return nullptr; // the CBitmap frees a created but empty bitmap
    // Detach gives up the CBitmap's ownership; without it the local object would delete the bitmap
    // at the end of the constructor and leave a dead handle.
    return static_cast<HBITMAP>(bitmap.Detach());
}

} // namespace

ToolBar::ToolBar(const ztk::string& name, bool isDefault, unsigned long priority)
    : name(name), defaultFlag(isDefault), priority(priority)
{
}

ToolBar::ToolBar(unsigned int nameId, unsigned long priority, bool isDefault)
    : name(loadResourceString(nameId)), defaultFlag(isDefault), priority(priority)
{
}

ToolBar::~ToolBar() = default;

void ToolBar::addItem(const ztk::auto_ptr<Item>& item)
{
    items.push_back(item);
}

// Gives the first item with the ID in the present order, or the end iterator if there is none;
// test for the end before using it.
ToolBar::const_iterator ToolBar::findItem(unsigned long id) const
{
    return std::find_if(items.begin(), items.end(), [id](const ztk::auto_ptr<Item>& item) { return item->getMessageID() == id; });
}

// Appends without sorting or dropping duplicates, which is left to normalize. The result is a
// default toolbar if either one was.
void ToolBar::concatenate(const ToolBar& other)
{
    const Items appended = other.items; // a copy: concatenating a toolbar with itself stays finite
    items.insert(items.end(), appended.begin(), appended.end());
    defaultFlag = defaultFlag || other.defaultFlag;
}

// Sorts by rising priority, then drops an item equal to the one kept before it. Only neighbours
// are compared, so the sort must come first: button 5 at 10, separators at 20 and 30 and button 5
// at 40 become button, separator, button.
void ToolBar::normalize()
{
    std::sort(items.begin(), items.end(), [](const ztk::auto_ptr<Item>& a, const ztk::auto_ptr<Item>& b) {
        return a->getPriority() < b->getPriority();
    });
    items.erase(std::unique(items.begin(), items.end(),
                            [](const ztk::auto_ptr<Item>& kept, const ztk::auto_ptr<Item>& next) { return sameItem(*kept, *next); }),
                items.end());
}

ToolBar::Item::Item(unsigned long priority, item_type type) : type(type), priority(priority) {}

ToolBar::Item::~Item() = default;

ToolBar::Separator::Separator(unsigned long priority) : Item(priority, separator) {}

ToolBar::Button::Button(unsigned long priority, unsigned long messId) : Item(priority, button), messId(messId) {}

ToolBar::Combo::Proxy::~Proxy() = default;

ToolBar::Combo::Combo(unsigned long priority, unsigned long messId, unsigned long comboId, const CRect& rect, unsigned long style)
    : Combo(priority, messId, comboId, rect, ztk::string(), true, style)
{
}

ToolBar::Combo::Combo(unsigned long priority, unsigned long messId, unsigned long comboId, const CRect& rect,
                      const ztk::string& label, bool labelLeft, unsigned long style)
    : Item(priority, combo), comboId(comboId), messId(messId), rect(rect), style(style), label(label), labelLeft(labelLeft),
      proxy(nullptr)
{
}

// Attaching passes the stored label on to the new proxy at once; null detaches.
void ToolBar::Combo::setProxy(Proxy* attached)
{
    proxy = attached;
    if (proxy)
        proxy->initialize(label, labelLeft);
}

ToolBar::Slider::Proxy::~Proxy() = default;

ToolBar::Slider::Slider(unsigned long priority, unsigned long messId, unsigned long sliderId, const CRect& rect, unsigned long style)
    : Item(priority, slider), sliderId(sliderId), messId(messId), rect(rect), style(style), proxy(nullptr)
{
}

ToolBar::Bitmap::Bitmap(unsigned long messId, unsigned int captionId, unsigned int bitmapId, unsigned int groupId)
    : messId(messId), caption(loadResourceString(captionId)), group(loadResourceString(groupId)), image(nullptr)
{
    CBitmap bitmap;
    image = takeHandle(bitmap, Stingray::Miscellaneous::loadSysColorBitmap(bitmap, MAKEINTRESOURCEA(bitmapId)));
}

ToolBar::Bitmap::Bitmap(unsigned long messId, const ztk::string& caption, const ztk::string& bitmapPath, const ztk::string& group)
    : messId(messId), caption(caption), group(group), image(nullptr)
{
    CBitmap bitmap;
    image = takeHandle(bitmap, Stingray::Miscellaneous::loadSysColorBitmapFromFile(bitmap, bitmapPath.c_str()));
}

// Takes over the given handle: the destructor deletes it, so the caller must not.
ToolBar::Bitmap::Bitmap(unsigned long messId, const ztk::string& caption, HBITMAP image, const ztk::string& group)
    : messId(messId), caption(caption), group(group), image(image)
{
}

ToolBar::Bitmap::~Bitmap()
{
    // Null when loading the image failed; the texts remain usable without it.
    if (image)
        ::DeleteObject(image);
}

ztk::string ToolBar::Bitmap::getStatusString() const
{
    // Built through a temporary menu button of the same ID and caption, so toolbar and menu derive
    // their texts by the same rule.
    return MenuItem::Button(messId, caption, 0).getStatusString();
}

ztk::string ToolBar::Bitmap::getTooltip() const
{
    return MenuItem::Button(messId, caption, 0).getTooltip();
}

} // namespace Mfc
} // namespace Zfw

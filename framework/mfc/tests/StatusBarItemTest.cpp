// Status-bar items: text widths, handlers, the ordered set and the lock-key indicators.
#include <gtest/gtest.h>

#include <string>

#include "Zfw/Mfc/StatusBarItem.h"

using Zfw::Mfc::StatusBarItem;

namespace {

// Takes the place of the status bar's own CCmdUI, so an item's update can be observed without a
// window. The value -1 in enabled means that Enable was not called.
class RecordingUI : public CCmdUI {
public:
    std::string text;
    int enabled = -1;
    // Reduced to 0 or 1, so that it can be compared directly with the toggle value in the lock-key
    // test.
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    void SetText(LPCSTR lpszText) override { text = lpszText; }
};

// Appends one letter per event, capitals for the double clicks, so a single string shows which
// events arrived, how often and in what order.
struct RecordingHandler : StatusBarItem::IHandler {
    std::string calls;
    StatusBarItem* last = nullptr;
    void update(CCmdUI*, StatusBarItem* item) override { note("u", item); }
    void draw(LPDRAWITEMSTRUCT, StatusBarItem* item) override { note("d", item); }
    void leftButtonDown(StatusBarItem* item) override { note("l", item); }
    void rightButtonDown(StatusBarItem* item) override { note("r", item); }
    void leftDoubleClick(StatusBarItem* item) override { note("L", item); }
    void rightDoubleClick(StatusBarItem* item) override { note("R", item); }
    void note(const char* what, StatusBarItem* item)
    {
        calls += what;
        last = item;
    }
};

struct ScreenDC {
    ScreenDC() : handle(::GetDC(nullptr)) { dc.Attach(handle); }
    ~ScreenDC()
    {
        // The handle must be detached first: the CDC destructor would otherwise delete a DC that
        // came from GetDC and has to go back through ReleaseDC.
        dc.Detach();
        ::ReleaseDC(nullptr, handle);
    }
    HDC handle;
    CDC dc;
};

TEST(StatusBarItemTest, AnEmptyTextMeasuresOneBlank)
{
    ScreenDC screen;
    // The expected width is measured on the same DC, and so with the same font, as the item uses.
    SIZE blank = {};
    ::GetTextExtentPoint32A(screen.handle, " ", 1, &blank);
    StatusBarItem::TextItem empty(5, "");
    EXPECT_EQ(empty.getWidth(&screen.dc), static_cast<unsigned long>(blank.cx));
    EXPECT_GT(blank.cx, 0);
    StatusBarItem::TextItem word(6, "Ready");
    EXPECT_GT(word.getWidth(&screen.dc), empty.getWidth(&screen.dc));
    // An item of the base class has no text to measure and reports a width of zero.
    StatusBarItem plain(7, false, nullptr);
    EXPECT_EQ(plain.getWidth(&screen.dc), 0u);
}

TEST(StatusBarItemTest, EventsReachTheHandlerOrAreIgnored)
{
    RecordingUI ui;
    // Without a handler the events are dropped; enabled staying at -1 shows that the update did
    // not touch the UI object.
    StatusBarItem silent(1, true, nullptr);
    silent.onUpdateStatusBarItem(&ui);
    silent.drawItem(nullptr);
    silent.onLeftButtonDown();
    silent.onRightButtonDblClick();
    EXPECT_EQ(ui.enabled, -1);

    RecordingHandler handler;
    StatusBarItem forwarding(2, true, &handler);
    forwarding.onUpdateStatusBarItem(&ui);
    forwarding.drawItem(nullptr);
    forwarding.onLeftButtonDown();
    forwarding.onRightButtonDown();
    forwarding.onLeftButtonDblClick();
    forwarding.onRightButtonDblClick();
    EXPECT_EQ(handler.calls, "udlrLR");
    EXPECT_EQ(handler.last, &forwarding);
    EXPECT_TRUE(forwarding.isOwnerDraw());
    EXPECT_EQ(forwarding.getHandler(), &handler);

    RecordingHandler textHandler;
    // A text item answers the update itself by setting its text, while mouse events still go to
    // the handler.
    StatusBarItem::TextItem text(3, "Line 4", false, &textHandler);
    text.onUpdateStatusBarItem(&ui);
    EXPECT_EQ(ui.text, "Line 4");
    EXPECT_EQ(textHandler.calls, "");  // a text item's update does not reach its handler
    text.onLeftButtonDown();
    EXPECT_EQ(textHandler.calls, "l");
}

TEST(StatusBarItemTest, ASetHoldsOneItemPerPaneInAscendingOrder)
{
    StatusBarItem::ItemSet items;
    // The ids are compared unsigned: 0x80000001 is 2147483649 and comes after 1100, whereas a
    // signed 32-bit comparison would put it first.
    ztk::auto_ptr<StatusBarItem> first(new StatusBarItem::TextItem(0x80000001ul, "high"));
    EXPECT_TRUE(items.insert(first).second);
    EXPECT_TRUE(items.insert(ztk::auto_ptr<StatusBarItem>(new StatusBarItem::NumLockItem)).second);
    // The pane id alone decides what counts as a duplicate, so the different text does not help
    // this item in.
    EXPECT_FALSE(items.insert(ztk::auto_ptr<StatusBarItem>(new StatusBarItem::TextItem(0x80000001ul, "again"))).second);
    EXPECT_TRUE(items.insert(ztk::auto_ptr<StatusBarItem>(new StatusBarItem::CapsLockItem)).second);
    std::string order;
    for (const auto& item : items)
        order += std::to_string(item->getID()) + " ";
    EXPECT_EQ(order, "1000 1100 2147483649 ");
    // The pointer is still usable after the insert, since copies of a ztk::auto_ptr share the
    // object, and the entry found is the first one and not the refused one.
    EXPECT_EQ(items.find(first)->get(), first.get());
}

TEST(StatusBarItemTest, LockKeysAreEnabledByTheirToggleAndKeepTheirText)
{
    struct Case {
        ztk::auto_ptr<StatusBarItem> item;
        int key;
        const char* text;
        unsigned long pane;
    } cases[] = {{ztk::auto_ptr<StatusBarItem>(new StatusBarItem::CapsLockItem), VK_CAPITAL, "CAPS", 1000},
                 {ztk::auto_ptr<StatusBarItem>(new StatusBarItem::NumLockItem), VK_NUMLOCK, "NUM", 1100},
                 {ztk::auto_ptr<StatusBarItem>(new StatusBarItem::ScrlLockItem), VK_SCROLL, "SCRL", 1200}};
    // The test changes the key state of the whole thread, so it is saved here and put back after
    // the loop.
    BYTE saved[256] = {};
    ::GetKeyboardState(saved);
    for (Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.item->getID(), c.pane);
        EXPECT_FALSE(c.item->isOwnerDraw());
        for (int toggled = 0; toggled < 2; ++toggled) {
            // The current state is read again on every pass so that only the byte of the tested
            // key changes. The low bit of that byte is the toggle and the high bit means pressed,
            // so 0 and 1 give a released key that is off or on.
            BYTE keys[256] = {};
            ::GetKeyboardState(keys);
            keys[c.key] = static_cast<BYTE>(toggled);
            ::SetKeyboardState(keys);
            RecordingUI ui;
            c.item->onUpdateStatusBarItem(&ui);
            // The text is set for both toggle values; only the enabled state follows the key.
            EXPECT_EQ(ui.text, c.text);
            EXPECT_EQ(ui.enabled, toggled);
        }
    }
    ::SetKeyboardState(saved);
}

} // namespace

// The worksheet over a recording proxy: the shared-icon request across binding, forwarding and
// the hooks' defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zfw/Mfc/Worksheet.h"
#include "ztk/exception.h"

using namespace Zfw::Mfc;

namespace {

// Writes each command it receives as one line of text, arguments included, so a test can compare
// the whole sequence. The getters are not recorded and return fixed values that are easy to
// recognise.
class RecordingProxy : public Worksheet::Proxy {
public:
    std::vector<std::string> calls;
    void setTitle(const ztk::string& title) override { calls.push_back("setTitle " + std::string(title.c_str())); }
    void setIconShared() override { calls.push_back("setIconShared"); }
    CFrameWnd* getFrame() override { return nullptr; }
    Worksheet* getWorksheet() override { return nullptr; }
    WindowStyles getStyles() override { return WindowStyles(WS_CHILD, WS_EX_CLIENTEDGE, 1); }
    void modifyStyles(const WindowStyles&, const WindowStyles& add) override
    {
        // Only the styles to add are recorded; the set to remove is ignored.
        calls.push_back("modifyStyles " + std::to_string(add.style));
    }
    void setFullScreen(bool on) override { calls.push_back(on ? "setFullScreen 1" : "setFullScreen 0"); }
    void setToolbarsHidable(bool on) override { calls.push_back(on ? "setToolbarsHidable 1" : "setToolbarsHidable 0"); }
    CRect getWindowRect() override { return CRect(1, 2, 3, 4); }
    CRect getClientRect() override { return CRect(0, 0, 30, 40); }
    void moveWindow(const CRect& rect) override { calls.push_back("moveWindow " + std::to_string(rect.left)); }
};

// Adds nothing of its own, so what the tests see is the behaviour of Worksheet itself.
class Sheet : public Worksheet {
public:
    Sheet() = default;
};

using Calls = std::vector<std::string>;

TEST(Worksheet, AnIconSharedBeforeBindingReachesTheFirstWindowOnce)
{
    Sheet sheet;
    RecordingProxy first, second;
    // No proxy is bound yet, so the worksheet remembers the request and delivers it from init.
    sheet.setIconShared();
    EXPECT_TRUE(sheet.init(&first));
    EXPECT_EQ(first.calls, Calls{"setIconShared"});
    // Rebinding returns the proxy that was replaced, and that one receives no further call.
    EXPECT_EQ(sheet.reInitialize(&second), &first);
    EXPECT_EQ(sheet.getProxy(), &second);
    EXPECT_EQ(first.calls, Calls{"setIconShared"});
    // The request made before the first binding follows the worksheet to its next window.
    EXPECT_EQ(second.calls, Calls{"setIconShared"});
}

TEST(Worksheet, ABoundRequestIsPassedOnAtOnceAndNotToTheNextWindow)
{
    Sheet sheet;
    RecordingProxy first, second;
    sheet.init(&first);
    // With a proxy bound the request is forwarded and not remembered, which is why the second
    // window gets nothing. This is the opposite of a request made before init.
    sheet.setIconShared();
    EXPECT_EQ(first.calls, Calls{"setIconShared"});
    sheet.reInitialize(&second);
    EXPECT_TRUE(second.calls.empty());
}

TEST(Worksheet, ModesBeforeBindingAreNotRememberedAndTheRestNeedsAWindow)
{
    Sheet sheet;
    // Without a window the calls fall into three groups: the two mode switches are silently
    // dropped, setTitle and getClientRect throw, and getFrame returns null.
    sheet.setFullScreen(true);
    sheet.setToolbarsHidable(true);
    EXPECT_THROW(sheet.setTitle("x"), ztk::memory_exception);
    EXPECT_THROW(sheet.getClientRect(), ztk::memory_exception);
    EXPECT_EQ(sheet.getFrame(), nullptr);

    RecordingProxy window;
    sheet.init(&window);
    // Binding does not replay the modes set earlier, so a caller has to set them again once the
    // window exists.
    EXPECT_TRUE(window.calls.empty());
    sheet.setFullScreen(true);
    sheet.setToolbarsHidable(false);
    sheet.setTitle("Registers");
    sheet.modifyStyles(WindowStyles(), WindowStyles(WS_VISIBLE, 0, 0));
    sheet.moveWindow(CRect(7, 0, 10, 10));
    // Comparing the whole list checks the order as well, and that each call is forwarded exactly
    // once.
    EXPECT_EQ(window.calls, (Calls{"setFullScreen 1", "setToolbarsHidable 0", "setTitle Registers",
                                   "modifyStyles " + std::to_string(WS_VISIBLE), "moveWindow 7"}));
    EXPECT_EQ(sheet.getStyles().exStyle, static_cast<unsigned long>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(sheet.getWindowRect(), CRect(1, 2, 3, 4));
    EXPECT_EQ(sheet.getClientRect().Height(), 40);
}

TEST(Worksheet, HookDefaults)
{
    // No proxy is bound, so each answer comes from the worksheet's own default; a derived sheet
    // overrides just the hooks it needs.
    Sheet sheet;
    EXPECT_TRUE(sheet.onClose());
    EXPECT_TRUE(sheet.onCreateClient(nullptr, nullptr));
    // Zero is the value with which an MFC OnCreate lets window creation go on; -1 would end it.
    EXPECT_EQ(sheet.onCreate(nullptr), 0);
    // MA_ACTIVATE activates the window and still lets it receive the click.
    EXPECT_EQ(sheet.onMouseActivate(nullptr, HTCLIENT, WM_LBUTTONDOWN), MA_ACTIVATE);
    EXPECT_TRUE(sheet.onNcActivate(false));
    EXPECT_FALSE(sheet.onEraseBkgnd(nullptr));
    // False means the message was not consumed and goes on to normal handling.
    EXPECT_FALSE(sheet.preTranslateMessage(nullptr));
    EXPECT_EQ(sheet.onGetIcon(), nullptr);
    EXPECT_EQ(sheet.onGetAccelTable(), nullptr);
    EXPECT_TRUE(sheet.IsKindOf(RUNTIME_CLASS(Worksheet)));
    MenuItemList items;
    // The default adds no entries, so the list stays as the caller passed it.
    sheet.getMenuItemList(items, "&File");
    EXPECT_TRUE(items.empty());
}

} // namespace

// The task panel under Xvfb, driven by posted and sent messages: the sample's two groups
// (screenshot), clicks reaching the notify sink, locked painting, WM_CONTEXTMENU offered to
// the sink first, and the scroll bar of a panel taller than its window.
#include "sample/PanelSample.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <commctrl.h>

namespace {

using namespace fcsample;

void pumpMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

void postClick(CWnd& window, CPoint point)
{
    window.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    window.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    pumpMessages();
}

COLORREF pixelAt(CWnd& window, CPoint point)
{
    HDC dc = ::GetDC(window.m_hWnd);
    COLORREF color = ::GetPixel(dc, point.x, point.y);
    ::ReleaseDC(window.m_hWnd, dc);
    return color;
}

class TaskPanelWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new PanelFrame;
        ASSERT_TRUE(frame->CreateSample());
        frameHandle = frame->m_hWnd;
        panel = frame->panel;
        frame->UpdateWindow();
        pumpMessages();
    }
    void TearDown() override
    {
        if (::IsWindow(frameHandle))
            frame->DestroyWindow();  // the frame deletes itself and its panel
    }
    CRect rectOf(UINT itemId) { return panel->GetClientItemRect(panel->FindItem(itemId)); }

    PanelFrame* frame = nullptr;
    HWND frameHandle = nullptr;
    CountingTaskPanel* panel = nullptr;
};

TEST_F(TaskPanelWindow, TwoGroupsShowTheirLinksTextsAndIcons)
{
    EXPECT_EQ(panel->GetDlgCtrlID(), static_cast<int>(IdPanel));
    EXPECT_EQ(panel->GetStyle() & 0x56010000u, 0x56010000u);
    CXTPTaskPanelGroup* connection = panel->FindGroup(IdConnectionGroup);
    CXTPTaskPanelGroup* documents = panel->FindGroup(IdDocumentsGroup);
    ASSERT_TRUE(connection && documents);
    EXPECT_LT(connection->GetItemRect().bottom, documents->GetItemRect().top);
    // The connection text holds two lines and stands last in its group.
    EXPECT_GT(rectOf(IdConnectionText).Height(), rectOf(IdSaveLink).Height());
    EXPECT_EQ(connection->GetItems()->GetIndex(panel->FindItem(IdConnectionText)), 3);

    // The special caption is painted in its own colour, the other caption in the normal one.
    CRect special = panel->GetClientItemRect(connection);
    CRect normal = panel->GetClientItemRect(documents);
    EXPECT_EQ(pixelAt(*panel, CPoint(special.right - 30, special.top + 2)), RGB(0, 72, 241));
    EXPECT_EQ(pixelAt(*panel, CPoint(normal.right - 30, normal.top + 2)), RGB(198, 211, 247));
    // An item's icon is drawn at the row's left: not the items' background there.
    CRect link = rectOf(IdSettingsLink);
    bool iconPainted = false;
    for (int x = link.left; x < link.left + 16; ++x)
        for (int y = link.top; y < link.top + 16; ++y)
            iconPainted |= pixelAt(*panel, CPoint(x, y)) != RGB(239, 243, 255);
    EXPECT_TRUE(iconPainted);

    EXPECT_FALSE(kvtest::takeScreenshot(frame->m_hWnd, "taskpanel/panel").empty());
}

TEST_F(TaskPanelWindow, AClickOnALinkReachesTheSinkAndOneOnATextDoesNot)
{
    postClick(*panel, rectOf(IdSettingsLink).CenterPoint());
    EXPECT_EQ(frame->log, (std::vector<std::string>{"notify 1 2"}));

    frame->log.clear();
    postClick(*panel, rectOf(IdConnectionText).CenterPoint());
    postClick(*panel, CPoint(2, 2));  // the margin
    EXPECT_TRUE(frame->log.empty());

    // A press on one link released over another is no click.
    CPoint from = rectOf(IdConnectLink).CenterPoint(), to = rectOf(IdSaveLink).CenterPoint();
    panel->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    panel->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    pumpMessages();
    EXPECT_TRUE(frame->log.empty());

    // A caption click the sink does not take closes the group.
    CXTPTaskPanelGroup* connection = panel->FindGroup(IdConnectionGroup);
    postClick(*panel, panel->GetClientItemRect(connection).CenterPoint());
    EXPECT_EQ(frame->log, (std::vector<std::string>{"notify 1 1"}));
    EXPECT_FALSE(connection->IsExpanded());
    EXPECT_TRUE(rectOf(IdSettingsLink).IsRectEmpty());
}

// The panel's tooltip window: a popup owned by the panel's top-level window.
HWND tooltipOf(CWnd& panel)
{
    struct Search
    {
        HWND owner;
        HWND found;
    } search{::GetAncestor(panel.m_hWnd, GA_ROOT), nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        char name[64] = {};
        ::GetClassNameA(window, name, sizeof(name));
        if (::GetWindow(window, GW_OWNER) == s->owner && lstrcmpiA(name, TOOLTIPS_CLASSA) == 0)
            s->found = window;
        return s->found == nullptr;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_F(TaskPanelWindow, ALinkUnderTheMouseShowsTheHandAndItsTooltip)
{
    CRect link = rectOf(IdSettingsLink);
    CPoint inside = link.CenterPoint();
    panel->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(inside.x, inside.y));
    HWND tip = tooltipOf(*panel);
    ASSERT_NE(tip, nullptr);
    char text[128] = {};
    TOOLINFOA tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = panel->m_hWnd;
    tool.uId = 1;
    tool.lpszText = text;
    ::SendMessageA(tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(CRect(tool.rect), link);
    ::SendMessageA(tip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, "Connection Settings");

    CPoint screen = inside;
    panel->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    panel->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(panel->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_HAND));

    // Over the text item: no tooltip area, the arrow.
    CPoint text7 = rectOf(IdConnectionText).CenterPoint();
    panel->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(text7.x, text7.y));
    screen = text7;
    panel->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    panel->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(panel->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(::GetCursor(), ::LoadCursor(nullptr, IDC_HAND));
    ::SetCursorPos(0, 0);  // out of the way of the windows that follow
}

TEST_F(TaskPanelWindow, ALockedPanelPaintsNothingUntilUnlocked)
{
    panel->SetLockRedraw(TRUE);
    const int draws = panel->draws;
    auto* group = new CXTPTaskPanelGroup;
    group->SetID(40);
    group->SetCaption("Chip");
    panel->GetGroups()->InsertAt(1, group);
    panel->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    panel->Redraw();
    pumpMessages();
    EXPECT_EQ(panel->draws, draws);
    EXPECT_TRUE(group->GetItemRect().IsRectEmpty());  // not laid out either

    panel->SetLockRedraw(FALSE);
    EXPECT_EQ(panel->draws, draws + 1);
    pumpMessages();
    EXPECT_EQ(panel->draws, draws + 1);
    EXPECT_FALSE(group->GetItemRect().IsRectEmpty());
    EXPECT_GT(group->GetItemRect().top, panel->FindGroup(IdConnectionGroup)->GetItemRect().bottom);
}

TEST_F(TaskPanelWindow, TheContextMenuIsOfferedToTheSinkFirst)
{
    CPoint screen = rectOf(IdSettingsLink).CenterPoint();
    panel->ClientToScreen(&screen);
    panel->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(panel->m_hWnd), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(frame->log, (std::vector<std::string>{"offered WM_CONTEXTMENU"}));

    // Declined, the panel handles it as any window does: its parent is asked.
    frame->log.clear();
    frame->takeContextMenu = false;
    panel->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(panel->m_hWnd), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(frame->log, (std::vector<std::string>{"offered WM_CONTEXTMENU", "frame WM_CONTEXTMENU"}));
}

TEST_F(TaskPanelWindow, ATallerContentGetsAScrollBarAndScrolls)
{
    EXPECT_FALSE(panel->GetStyle() & WS_VSCROLL);
    frame->MoveWindow(60, 60, 280, 120);
    pumpMessages();
    ASSERT_TRUE(panel->GetStyle() & WS_VSCROLL);
    CRect client;
    panel->GetClientRect(&client);
    EXPECT_GT(panel->GetContentHeight(), client.Height());

    CXTPTaskPanelGroupItem* lastDocument = panel->FindItem(IdFirstDocument + 1);
    const CRect before = panel->GetClientItemRect(lastDocument);
    panel->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    const CRect after = panel->GetClientItemRect(lastDocument);
    EXPECT_GT(panel->GetScrollOffset(), 0);
    EXPECT_EQ(after.top, before.top - panel->GetScrollOffset());
    EXPECT_LE(after.bottom, client.bottom);
    // The hit test follows the scrolled content: a click there opens that document.
    postClick(*panel, after.CenterPoint());
    EXPECT_EQ(frame->log, (std::vector<std::string>{"notify 1 30001"}));

    frame->MoveWindow(60, 60, 280, 400);
    pumpMessages();
    EXPECT_FALSE(panel->GetStyle() & WS_VSCROLL);
    EXPECT_EQ(panel->GetScrollOffset(), 0);
}

} // namespace

// The framework splitter over the kit's splitter window under Xvfb: positions, bars dragged with
// posted mouse messages with and without a track limit, and the one report of a move. A
// screenshot of the split window is kept under build/artifacts.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "PumpMessages.h"
#include "Screenshot.h"
#include "Zfw/Mfc/Splitter.h"
#include "Zfw/Stingray/SplitterWndImp.h"

using Zfw::Mfc::Splitter;
using Zfw::Stingray::SplitterWndImp;
using zfwstingraytest::pointParam;
using zfwstingraytest::pumpMessages;

namespace {

CWinApp theApp("ZfwStingraySplitterTest");

class ProbeSplitter : public Splitter {
public:
    std::vector<std::pair<long, long>> moves;
    void onSplitterMoved(long x, long y) override { moves.emplace_back(x, y); }
};

class SplitWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)),
                                   "Split", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 440, 340),
                                   nullptr, 0));
        ASSERT_TRUE(splitter.create(&frame, CRect(0, 0, 400, 300), WS_CHILD | WS_VISIBLE));
        const char* names[2][2] = {{"Registers", "Memory"}, {"Console", "Output"}};
        for (WORD row = 0; row < 2; ++row)
            for (WORD col = 0; col < 2; ++col) {
                CWnd& pane = panes[row][col];
                ASSERT_TRUE(pane.CreateEx(WS_EX_CLIENTEDGE, "STATIC", names[row][col], WS_CHILD | WS_VISIBLE,
                                          CRect(0, 0, 10, 10), splitter.getWnd(), 1 + row * 2 + col));
                ASSERT_TRUE(splitter.addPane(row, col, &pane));
            }
        splitter.setSplitterPositions(200, 150);
        impl()->RecalcLayout();
        pumpMessages();
    }
    void TearDown() override
    {
        frame.DestroyWindow();
        pumpMessages();
    }
    SplitterWndImp* impl() { return dynamic_cast<SplitterWndImp*>(splitter.getWnd()); }

    // Presses on a bar and lets go at the end point (splitter coordinates).
    void drag(CPoint from, CPoint to)
    {
        CWnd* window = splitter.getWnd();
        window->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(from.x, from.y));
        window->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, pointParam((from.x + to.x) / 2, (from.y + to.y) / 2));
        window->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, pointParam(to.x, to.y));
        window->PostMessage(WM_LBUTTONUP, 0, pointParam(to.x, to.y));
        pumpMessages();
    }

    CWnd frame;
    ProbeSplitter splitter;
    CWnd panes[2][2];
};

TEST_F(SplitWindow, PositionsComeBackAsTheKitHoldsThem)
{
    ASSERT_NE(impl(), nullptr);
    EXPECT_EQ(static_cast<UINT>(SEC_IDW_SPLITTER), static_cast<UINT>(impl()->GetDlgCtrlID()));
    const t_point at = splitter.getSplitterPositions();
    EXPECT_EQ(200, at.first);
    EXPECT_EQ(150, at.second);
    EXPECT_FALSE(kvtest::takeScreenshot(frame.m_hWnd, "stingray-splitter").empty());
    EXPECT_FALSE(splitter.addPane(0, 0, &panes[1][1]));  // the place is taken
    EXPECT_TRUE(splitter.removePane(1, 1));
    EXPECT_FALSE(splitter.removePane(1, 1));
}

TEST_F(SplitWindow, WithoutLimitsBarsGoWhereTheyAreDropped)
{
    const int half = impl()->GetSplitterWidth() / 2;
    drag(CPoint(60, 150 + half), CPoint(60, 250));
    ASSERT_EQ(1u, splitter.moves.size());
    EXPECT_EQ(std::make_pair(200L, 250L - half), splitter.moves[0]);
    EXPECT_EQ(250 - half, splitter.getSplitterPositions().second);
}

TEST_F(SplitWindow, TrackLimitStopsRowBarsAndLeavesColumnsFree)
{
    ASSERT_EQ(6, impl()->GetSplitterWidth());
    splitter.setTrackLimit(100, -1);
    EXPECT_EQ(103, impl()->getTrackLimitY());
    EXPECT_EQ(-1, impl()->getTrackLimitX());

    // Dragged down past the limit: the bar stays where the mouse at 103 puts it.
    splitter.setSplitterPositions(200, 60);
    impl()->RecalcLayout();
    drag(CPoint(60, 63), CPoint(60, 250));
    ASSERT_EQ(1u, splitter.moves.size());
    EXPECT_EQ(std::make_pair(200L, 100L), splitter.moves[0]);

    // A column bar is not limited.
    drag(CPoint(203, 30), CPoint(350, 30));
    ASSERT_EQ(2u, splitter.moves.size());
    EXPECT_EQ(std::make_pair(347L, 100L), splitter.moves[1]);
}

} // namespace

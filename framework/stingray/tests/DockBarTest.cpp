// Where the framework's dock bar puts a dropped bar: before or after a row's bar by the halves
// of its rectangle, and below every row in a new last row.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <vector>

#include "Zfw/Stingray/CustomDockBar.h"

using Zfw::Stingray::CustomDockBar;

namespace {

CWinApp theApp("ZfwStingrayDockBarTest");

// A frame with bars 0 and 1 side by side in one row at the top. Bar 2 is created but not docked,
// because it is the one the tests insert.
class DockFrame : public SECFrameWnd {
public:
    BOOL make()
    {
        if (!Create(nullptr, "Dock bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 400)))
            return FALSE;
        // Has to come before EnableDocking, which creates the dock bars from the class set here.
        SetDockBarClass(RUNTIME_CLASS(CustomDockBar));
        EnableDocking(CBRS_ALIGN_ANY);
        for (int i = 0; i < 3; ++i) {
            if (!bars[i].Create(nullptr, "Bar", 0xE870 + i, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0, CRect(0, 0, 120, 26), this))
                return FALSE;
            bars[i].EnableDocking(CBRS_ALIGN_ANY);
            // A fixed docked size gives both bars of the row the same known width.
            bars[i].m_szDockHorz = CSize(120, 26);
        }
        DockControlBar(&bars[0], AFX_IDW_DOCKBAR_TOP);
        // Bar 0 needs its final place before its rectangle is read, since bar 1 is positioned from
        // it.
        RecalcLayout();
        CRect first;
        bars[0].GetWindowRect(&first);
        // Shifts the rectangle past bar 0 with a gap of 4: a bar from 0 to 120 puts the next one
        // at 124.
        first.OffsetRect(first.Width() + 4, 0);
        DockControlBar(&bars[1], AFX_IDW_DOCKBAR_TOP, &first);
        RecalcLayout();
        return TRUE;
    }
    SECControlBar bars[3];
};

class DockBarInsert : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new DockFrame;
        ASSERT_TRUE(frame->make());
        dock = dynamic_cast<CustomDockBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
        ASSERT_NE(dock, nullptr);
        // Null entries mark the ends of rows, so this is a single row holding two bars. The tests'
        // expected indexes all start from this state.
        ASSERT_EQ(entries(), (std::vector<CControlBar*>{nullptr, &frame->bars[0], &frame->bars[1], nullptr}));
    }
    void TearDown() override
    {
        // The tests put bar 2 into the array by calling Insert directly, so it is taken out by
        // hand before the frame and its dock bars go.
        dock->RemoveControlBar(&frame->bars[2]);
        frame->DestroyWindow();
    }
    std::vector<CControlBar*> entries() const
    {
        return std::vector<CControlBar*>(dock->m_arrBars.GetData(), dock->m_arrBars.GetData() + dock->m_arrBars.GetSize());
    }
    CRect inDock(CControlBar& bar) const
    {
        CRect rect;
        bar.GetWindowRect(&rect);
        // GetWindowRect gives screen coordinates, while the tests pass Insert rectangles relative
        // to the dock bar.
        dock->ScreenToClient(&rect);
        return rect;
    }

    DockFrame* frame = nullptr;
    CustomDockBar* dock = nullptr;
};

TEST_F(DockBarInsert, RightHalfOfTheRowsLastBarGoesAfterIt)
{
    const CRect last = inDock(frame->bars[1]);
    // If the bar spans 124 to 244, its centre is 184 and the dropped one spans 186 to 306, so even
    // its left edge is in the right half.
    CRect dropped(last.CenterPoint().x + 2, last.top, last.CenterPoint().x + 122, last.bottom);
    // Index 3 held the null that closed the row; the new bar takes its place and the null moves to
    // 4.
    EXPECT_EQ(3, dock->Insert(&frame->bars[2], dropped, dropped.CenterPoint()));
    EXPECT_EQ(entries(), (std::vector<CControlBar*>{nullptr, &frame->bars[0], &frame->bars[1], &frame->bars[2], nullptr}));
}

TEST_F(DockBarInsert, LeftHalfOfABarGoesBeforeIt)
{
    const CRect second = inDock(frame->bars[1]);
    // If the bar spans 124 to 244, the dropped one spans 126 to 246. Its middle, 186, is already
    // past the centre at 184, so the expected place follows from its left edge.
    CRect dropped(second.left + 2, second.top, second.left + 122, second.bottom);
    // The new bar takes index 2 and pushes bar 1 to index 3.
    EXPECT_EQ(2, dock->Insert(&frame->bars[2], dropped, dropped.CenterPoint()));
    EXPECT_EQ(entries(), (std::vector<CControlBar*>{nullptr, &frame->bars[0], &frame->bars[2], &frame->bars[1], nullptr}));
}

TEST_F(DockBarInsert, BelowEveryRowStartsANewLastRow)
{
    const CRect row = inDock(frame->bars[0]);
    // Starts 10 pixels below the row, so it touches none of the bars in it.
    CRect dropped(row.left, row.bottom + 10, row.left + 120, row.bottom + 36);
    // The null at index 3 still closes the first row, the bar goes in at 4 and two nulls follow,
    // so the array grows from 4 entries to 7.
    EXPECT_EQ(4, dock->Insert(&frame->bars[2], dropped, dropped.CenterPoint()));
    EXPECT_EQ(entries(), (std::vector<CControlBar*>{nullptr, &frame->bars[0], &frame->bars[1], nullptr, &frame->bars[2],
                                                    nullptr, nullptr}));
    // Insert itself has to ask for a new layout; the test never calls RecalcLayout after it.
    EXPECT_TRUE(dock->m_bLayoutDirty);
}

// A left dock bar: the same rule down a column.
TEST(DockBarColumn, LowerHalfOfTheColumnsLastBarGoesAfterIt)
{
    auto* frame = new SECFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Dock column", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 400)));
    frame->SetDockBarClass(RUNTIME_CLASS(CustomDockBar));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    // Locals of the test, so the frame's window must be destroyed at the end while they still
    // exist.
    SECControlBar bars[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(bars[i].Create(nullptr, "Bar", 0xE878 + i, WS_CHILD | WS_VISIBLE | CBRS_LEFT, 0, CRect(0, 0, 26, 100), frame));
        bars[i].EnableDocking(CBRS_ALIGN_ANY);
        bars[i].m_szDockVert = CSize(26, 100);
    }
    frame->DockControlBar(&bars[0], AFX_IDW_DOCKBAR_LEFT);
    frame->RecalcLayout();
    CRect first;
    bars[0].GetWindowRect(&first);
    // The column's counterpart of the row setup: bar 1 goes 4 pixels below bar 0.
    first.OffsetRect(0, first.Height() + 4);
    frame->DockControlBar(&bars[1], AFX_IDW_DOCKBAR_LEFT, &first);
    frame->RecalcLayout();
    auto* dock = dynamic_cast<CustomDockBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT));
    ASSERT_NE(dock, nullptr);
    // Four entries again: the opening null, two bars and the null that closes the column.
    ASSERT_EQ(4, dock->m_arrBars.GetSize());
    ASSERT_EQ(&bars[1], dock->m_arrBars[2]);

    CRect last;
    bars[1].GetWindowRect(&last);
    dock->ScreenToClient(&last);
    // For a bar from 104 to 204 the centre is 154 and the dropped one runs from 156 to 256, wholly
    // below that centre.
    CRect dropped(last.left, last.CenterPoint().y + 2, last.right, last.CenterPoint().y + 102);
    EXPECT_EQ(3, dock->Insert(&bars[2], dropped, dropped.CenterPoint()));
    EXPECT_EQ(&bars[2], dock->m_arrBars[3]);
    // The closing null has moved from index 3 to 4, so the new bar belongs to the same column and
    // did not start another.
    EXPECT_EQ(nullptr, dock->m_arrBars[4]);
    // Taken out before the frame goes, as it was inserted without being docked.
    dock->RemoveControlBar(&bars[2]);
    frame->DestroyWindow();
}

} // namespace

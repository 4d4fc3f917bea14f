// The library's block-diagram controller on a live diagram control under Xvfb: after initialize
// the grid is red dots every 28 pixels that dragged entries snap to, with both rulers shown.
#include "TransferFixture.h"

#include "Screenshot.h"
#include "extras/BlockDiagramCtrl.h"

#include "zfw/graph/GraphCtrlImp.h"
#include "zfw/graph/plane/LibDoc.h"
#include "zfw/graph/plane/LibEntry.h"

using namespace Zfw::Graph;
using namespace Zfw::Graph::PlaneCtrl;
using KavrelCtrls::BlockDiagramCtrl;

namespace {

// Hosts a real diagram control in a panel, with a controller and a document, and offers helpers
// that work in document points.
class BlockDiagram : public testing::Test {
protected:
    void SetUp() override
    {
        SetCursorPos(1270, 1010);
        panel.CreateEx(0, nullptr, "diagram", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 520, 400),
                       &transfertest::hostWindow(), 7);
        controller = std::make_unique<BlockDiagramCtrl>();
        ASSERT_TRUE(control().create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 380), &panel, 100));
        control().setBackgroundColor(RGB(255, 255, 255));
        doc = std::make_unique<LibDoc>();
        controller->setDocument(doc.get());
        // Needs the control's window, so it comes after create.
        controller->initialize();
        gridtest::pump();
    }
    void TearDown() override
    {
        // The controller goes first because it was given a raw pointer to the document. Left to
        // the members' destructors, the document would go first, as it is declared last.
        controller.reset();
        doc.reset();
        panel.DestroyWindow();
        gridtest::pump();
    }

    GraphCtrl& control() { return controller->getGraphCtrl(); }
    // The cast to a reference throws std::bad_cast if the window is of another class, which fails
    // the test at once.
    GraphCtrlImp& imp() { return dynamic_cast<GraphCtrlImp&>(*control().getWnd()); }
    HWND hwnd() { return imp().GetSafeHwnd(); }

    void post(UINT message, CPoint docPoint, UINT keys)
    {
        // Converted on each call, so the tests can ignore the space the rulers take. Pumping
        // afterwards has the message handled before the next one is posted.
        const CPoint at = control().docToClient(docPoint.x, docPoint.y);
        PostMessageA(hwnd(), message, keys, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
        gridtest::pump();
    }
    // The pixel of a document point (100 %, not scrolled), past the rulers.
    COLORREF pixelAt(long x, long y)
    {
        const CPoint at = control().docToClient(x, y);
        HDC dc = GetDC(hwnd());
        const COLORREF colour = GetPixel(dc, at.x, at.y);
        ReleaseDC(hwnd(), dc);
        return colour;
    }

    CWnd panel;
    std::unique_ptr<BlockDiagramCtrl> controller;
    std::unique_ptr<LibDoc> doc;
};

TEST_F(BlockDiagram, InitializeShowsARedDotGridEvery28PixelsAndTheRulers)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first initialize" : "second initialize");
        const GridSettings& grid = imp().gridSettings();
        EXPECT_EQ(grid.shown, 1);
        EXPECT_EQ(grid.style, 2);
        EXPECT_EQ(grid.baseStepX, 28);
        EXPECT_EQ(grid.baseStepY, 28);
        EXPECT_EQ(grid.colour, RGB(255, 0, 0));
        EXPECT_EQ(imp().viewPort().rulers().top().getSettings().unit, 17);
        EXPECT_EQ(imp().viewPort().rulers().left().getSettings().unit, 23);
        // The second round checks that initializing again changes nothing; the pixel checks below
        // run after one more call.
        controller->initialize();
    }
    imp().viewPort().repaint();
    gridtest::pump();
    UpdateWindow(hwnd());
    // Painting may lag behind, so one dot is polled for before the others are read once each.
    ASSERT_TRUE(gridtest::waitFor([&] { return pixelAt(28, 28) == RGB(255, 0, 0); }, 5000))
        << std::hex << pixelAt(28, 28);
    for (long x : {28L, 56L, 84L, 280L})
        for (long y : {28L, 84L, 196L}) {
            EXPECT_EQ(pixelAt(x, y), RGB(255, 0, 0)) << x << "," << y;
            // These two points tell dots from lines: a horizontal grid line would colour (42, 28),
            // and a vertical one (28, 27).
            EXPECT_NE(pixelAt(x + 14, y), RGB(255, 0, 0)) << x + 14 << "," << y;
            EXPECT_NE(pixelAt(x, y - 1), RGB(255, 0, 0)) << x << "," << y - 1;
        }
    EXPECT_FALSE(kvtest::takeScreenshot(transfertest::hostWindow().m_hWnd, "controls/block-diagram").empty());
}

TEST_F(BlockDiagram, ADraggedEntrySnapsToTheGrid)
{
    PlaneEntryRef block = doc->addNewEntry(CPoint(56, 56), 0);
    block->setRectOpened(CSize(84, 56));
    block->setRectClosed(CSize(84, 56));
    block->setName(string(std::wstring(L"Scaler")));
    controller->refreshAll();
    gridtest::pump();

    // The press lands inside the block, which spans 56 to 140 across and 56 to 112 down.
    post(WM_LBUTTONDOWN, CPoint(90, 80), MK_LBUTTON);
    // Five steps of (9, 7) move the pointer by (45, 35). Without snapping the block would end at
    // (101, 91), where neither coordinate is a multiple of 28.
    for (int step = 1; step <= 5; ++step)
        post(WM_MOUSEMOVE, CPoint(90 + 9 * step, 80 + 7 * step), MK_LBUTTON);
    post(WM_LBUTTONUP, CPoint(135, 115), 0);
    CPoint place;
    block->getPlace_VC(place);
    // The start (56, 56) already lies on the grid, so without this check a block that never moved
    // would pass.
    EXPECT_NE(place, CPoint(56, 56));
    EXPECT_EQ(place.x % 28, 0) << place.x;
    EXPECT_EQ(place.y % 28, 0) << place.y;
}

} // namespace

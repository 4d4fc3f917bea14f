// The block-diagram controller on a live control under Xvfb, driven by posted mouse messages:
// a dragged connection end snapping to a float-port entry, removing and binding the selection,
// the zoom dialog driven by sent combo notifications, and screenshots of a diagram.
#include "GraphWindowFixture.h"

#include "Screenshot.h"
#include "zfw/graph/plane/LibConnection.h"
#include "zfw/graph/plane/LibCtrl.h"
#include "zfw/graph/plane/LibDoc.h"
#include "zfw/graph/plane/LibEntry.h"
#include "zfw/graph/plane/ZoomDlg.h"

using namespace Zfw::Graph::PlaneCtrl;

namespace {

// Gives each test a live diagram control inside a child panel of the shared host window, together
// with an empty document. Tests build a diagram through the helpers, call refreshAll on the
// controller so that the control takes it over, and then work it by posted mouse messages or
// direct calls. Checks look at both sides, the document's objects and the control's own model.
// Helper coordinates are document units, which client() turns into window pixels at the current
// zoom.
class PlaneWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Puts the real pointer at a fixed screen place, so a test does not depend on where an
        // earlier one left it.
        SetCursorPos(1270, 1010);
        panel.CreateEx(0, nullptr, "panel", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 520, 420), &host(), 1);
        controller = std::make_unique<LibCtrl>();
        // A failure here ends SetUp and skips the test body, but TearDown still runs, so it has to
        // cope with a null doc.
        ASSERT_TRUE(control().create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 480, 360), &panel, 100));
        control().setBackgroundColor(RGB(255, 255, 255));
        doc = std::make_unique<LibDoc>();
        controller->setDocument(doc.get());
        pump();
    }

    void TearDown() override
    {
        // The controller holds a raw pointer to the document, so it goes first. Left to the
        // destructor, the members would go in reverse order of declaration, the document before
        // the controller. The panel is the control's parent window and is destroyed last.
        controller.reset();
        doc.reset();
        panel.DestroyWindow();
        pump();
    }

    GraphCtrl& control() { return controller->getGraphCtrl(); }
    // The cast is to a reference, so a window of another class throws std::bad_cast instead of
    // giving null.
    GraphCtrlImp& imp() { return dynamic_cast<GraphCtrlImp&>(*control().getWnd()); }
    HWND hwnd() { return imp().GetSafeHwnd(); }
    CPoint client(long x, long y) { return imp().viewPort().docToClient(x, y); }

    // Opened and closed sizes are made equal, so the block takes the same room in either state.
    PlaneEntryRef block(CPoint place, CSize size, const wchar_t* name)
    {
        PlaneEntryRef made = doc->addNewEntry(place, 0);
        made->setRectOpened(size);
        made->setRectClosed(size);
        made->setName(string(std::wstring(name)));
        return made;
    }
    // Takes the place relative to the entry's corner: (59,30) on an entry at (40,60) is (99,90) in
    // the document, which is where a wire to that port must start. addPort wants the converted
    // place, while the port info keeps the relative one. The number comes back through n and is
    // what registerPairBinding expects.
    unsigned long port(const PlaneEntryRef& entry, CPoint place_EC, PortDirection direction, const char* label)
    {
        unsigned long n = 0;
        entry->addPort(entry->convertECtoVC(place_EC), 0, direction, n);
        LibPortInfo info{direction, 0, place_EC.x, place_EC.y, CString(label)};
        entry->findPortPtr(n)->setPortInfo(info);
        return n;
    }
    // The new connection comes with a chain of its own, so that is cleared and every point, the
    // first included, is added again. The list must not be empty, because front() is read at once.
    PlaneConnectionRef wire(std::vector<CPoint> points)
    {
        PlaneConnectionRef made = doc->addNewConnection(points.front());
        auto& line = dynamic_cast<LibConnection&>(*made);
        line.clear();
        for (const CPoint& p : points)
            line.addPoint(p);
        return made;
    }
    // Converts to client pixels and packs them as a mouse message carries them. Pumping before the
    // return means the message has been handled when the next line checks its effect.
    void post(UINT message, CPoint doc_, UINT keys)
    {
        CPoint at = client(doc_.x, doc_.y);
        PostMessageA(hwnd(), message, keys, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
        pump();
    }
    void repaintNow()
    {
        imp().viewPort().repaint();
        pump();
    }

    CWnd panel;
    std::unique_ptr<LibCtrl> controller;
    std::unique_ptr<LibDoc> doc;
};

TEST_F(PlaneWindow, ADraggedEndShowsATemporaryPortAndBindsOnRelease)
{
    PlaneEntryRef source = block(CPoint(40, 60), CSize(60, 60), L"A");
    port(source, CPoint(59, 30), DirectionOut, "out");
    PlaneEntryRef target = block(CPoint(260, 60), CSize(80, 60), L"B");
    PlaneConnectionRef line = wire({CPoint(99, 90), CPoint(180, 90)});
    // The last argument picks the end: true is the first point, here (99,90) on port 0 of A. The
    // second end at (180,90) stays free for the drag.
    doc->registerPairBinding(source, 0, line, true);
    controller->refreshAll();
    pump();

    post(WM_LBUTTONDOWN, CPoint(140, 90), MK_LBUTTON); // selects the connection
    post(WM_LBUTTONUP, CPoint(140, 90), 0);
    std::list<ConnectionRef> selected;
    control().getConnectionSelection(selected);
    ASSERT_EQ(1u, selected.size());

    post(WM_MOUSEMOVE, CPoint(180, 90), 0);
    post(WM_LBUTTONDOWN, CPoint(180, 90), MK_LBUTTON); // the free end
    post(WM_MOUSEMOVE, CPoint(220, 90), MK_LBUTTON);
    // Four units short of B's left edge at x = 260, near enough for a port to appear on the edge
    // at the same height, (260,90).
    post(WM_MOUSEMOVE, CPoint(256, 90), MK_LBUTTON);
    // The port may take more than one round of messages to appear, so it is waited for. The
    // assertion is fatal because the lines below read port 0.
    ASSERT_TRUE(pumpUntil([&] { return target->getPortsNumber() == 1; })) << "a temporary port near the end";
    EXPECT_TRUE(doc->firedPort().temporary);
    EXPECT_EQ(CPoint(260, 90), target->getPortPlace_VC(0));
    repaintNow();
    kvtest::takeScreenshot(host().GetSafeHwnd(), "graphctrl/plane-fired-port");

    post(WM_MOUSEMOVE, CPoint(200, 100), MK_LBUTTON);
    EXPECT_TRUE(pumpUntil([&] { return target->getPortsNumber() == 0; })) << "the port goes when the end leaves";

    // Another approach at a different height, so the port has to be made anew after the earlier
    // one went.
    post(WM_MOUSEMOVE, CPoint(257, 100), MK_LBUTTON);
    ASSERT_TRUE(pumpUntil([&] { return target->getPortsNumber() == 1; }));
    post(WM_LBUTTONUP, CPoint(257, 100), 0);
    bool first = false, second = false;
    line->getEndsBounding(first, second);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    // Still one port: the release turns the temporary port into the bound one and adds no second.
    EXPECT_EQ(1u, target->getPortsNumber());
    EXPECT_TRUE(target->findPortPtr(0)->isConnected());
    EXPECT_EQ(target->getPortPlace_VC(0), line->getEndPoint_VC(false));
    EXPECT_FALSE(dynamic_cast<LibConnection&>(*line).isCaptured());
    EXPECT_TRUE(doc->firedPort().entry.empty());
}

TEST_F(PlaneWindow, RemoveAndBindWorkOnTheFirstOfTheSelection)
{
    PlaneEntryRef a = block(CPoint(20, 20), CSize(60, 40), L"a");
    PlaneEntryRef b = block(CPoint(200, 20), CSize(60, 40), L"b");
    PlaneEntryRef c = block(CPoint(20, 200), CSize(60, 40), L"c");
    PlaneConnectionRef line = wire({CPoint(120, 150), CPoint(50, 150), CPoint(50, 215)});
    controller->refreshAll();
    pump();

    controller->bindSelectedPair(); // nothing selected: nothing
    post(WM_LBUTTONDOWN, CPoint(40, 30), MK_LBUTTON);
    post(WM_LBUTTONUP, CPoint(40, 30), 0);
    // Control adds to the selection; a plain click would be expected to replace it.
    post(WM_LBUTTONDOWN, CPoint(220, 30), MK_LBUTTON | MK_CONTROL);
    post(WM_LBUTTONUP, CPoint(220, 30), MK_CONTROL);
    std::list<EntryRef> selection;
    control().getEntrySelection(selection);
    ASSERT_EQ(2u, selection.size());
    controller->bindSelectedPair(); // an entry but no connection: nothing
    EXPECT_EQ(0u, a->getPortsNumber() + b->getPortsNumber());

    // Front and back are taken from the list itself, so the test does not rely on which of a and b
    // comes first.
    EntryRef removed = selection.front();
    controller->removeOnlySelectedEntry();
    EXPECT_EQ(2u, doc->model().sizeEntries());
    EXPECT_TRUE(doc->findEntry(removed).empty());
    EXPECT_FALSE(imp().model().findEntry(removed));
    EntryRef kept = selection.back();
    EXPECT_FALSE(doc->findEntry(kept).empty());
    EXPECT_TRUE(imp().model().findEntry(kept));

    // The connection's second end lies inside c: binding puts it on c's border.
    imp().clearSelection(false);
    // Entry c and the line are selected directly in the control's model, after the clearing above
    // dropped the entry that was kept. That leaves c as the first selected entry.
    imp().selectEntry(imp().model().findEntry(c->getData()), false, false);
    imp().model().selectConnection(imp().model().findConnection(line->getData()));
    controller->bindSelectedPair();
    // Both start as the opposite of the expected answer, so a call that wrote nothing would fail.
    bool first = true, second = false;
    line->getEndsBounding(first, second);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    // The end was at (50,215) inside c, which spans y 200 to 240. It moves up its vertical segment
    // to the top edge, 15 units away against 25 to the bottom. The first end at (120,150) lies
    // outside c and stays unbound.
    EXPECT_EQ(CPoint(50, 200), line->getEndPoint_VC(false));

    // A drag of the selected entries ends when its button is not held: here at once, nothing moved.
    CPoint place;
    c->getPlace_VC(place);
    controller->beginDrag(ButtonLeft);
    CPoint still;
    c->getPlace_VC(still);
    EXPECT_EQ(place, still);

    controller->removeOnlySelectedConnection();
    EXPECT_EQ(0u, doc->model().sizeConnections());
    EXPECT_FALSE(imp().model().findConnection(line->getData()));
}

TEST_F(PlaneWindow, ScreenshotsOfADiagramAtTwoZooms)
{
    PlaneEntryRef board = block(CPoint(20, 20), CSize(300, 200), L"Board");
    board->setRectOpened(CSize(300, 200));
    PlaneEntryRef scaler = block(CPoint(40, 60), CSize(100, 60), L"Scaler");
    PlaneEntryRef mixer = block(CPoint(190, 60), CSize(100, 60), L"Mixer");
    // The children belong to the board only, not to the document's top list.
    doc->removeEntry(scaler->getData());
    doc->removeEntry(mixer->getData());
    board->addChild(scaler);
    board->addChild(mixer);
    port(scaler, CPoint(99, 30), DirectionOut, "out");
    port(mixer, CPoint(0, 30), DirectionIn, "in");
    PlaneEntryRef panelOut = block(CPoint(380, 80), CSize(80, 120), L"Panel");
    port(panelOut, CPoint(0, 40), DirectionIn, "video");
    port(panelOut, CPoint(40, 0), DirectionBoth, "i2c");
    port(board, CPoint(299, 120), DirectionOut, "lvds");
    PlaneConnectionRef inner = wire({CPoint(139, 90), CPoint(190, 90)});
    doc->registerPairBinding(scaler, 0, inner, true);
    doc->registerPairBinding(mixer, 0, inner, false);
    PlaneConnectionRef outer = wire({CPoint(319, 140), CPoint(350, 140), CPoint(350, 120), CPoint(380, 120)});
    doc->registerPairBinding(board, 0, outer, true);
    doc->registerPairBinding(panelOut, 0, outer, false);
    board->onMouseClicked(0, CPoint(4, 4), ButtonLeft, EntryConnectionState()); // opens it
    ASSERT_TRUE(dynamic_cast<LibEntry&>(*board).isOpened());
    controller->refreshAll();
    pump();
    // A selected child fills with the selection colour, so the nesting shows.
    Entry::Ptr child = imp().model().findEntry(scaler->getData());
    ASSERT_TRUE(child);
    imp().selectEntry(child, false, false);
    repaintNow();
    // COLORREF keeps blue in the high byte, so 0xFF0000 is pure blue. The point (45,110) lies in
    // the lower left of Scaler, which covers (40,60) to (140,120).
    EXPECT_EQ(COLORREF(0xFF0000), GetPixel(imp().viewPort().backBuffer(), client(45, 110).x, client(45, 110).y));
    COLORREF grey = RGB(0xBF, 0xBF, 0xBF);
    // The point (30,150) is inside the board but outside both children, so it shows the board's
    // own fill.
    EXPECT_EQ(grey, GetPixel(imp().viewPort().backBuffer(), client(30, 150).x, client(30, 150).y));
    EXPECT_FALSE(kvtest::takeScreenshot(host().GetSafeHwnd(), "graphctrl/plane-100").empty());

    control().setZoom(50);
    // The control and the controller are each told the zoom; the document's value is then checked
    // after the controller's call.
    controller->setCurrentZoom(50);
    EXPECT_EQ(50u, doc->getCurrentZoom());
    repaintNow();
    // The same document point as before, but client() now gives another pixel, so the place must
    // be worked out again after the zoom.
    EXPECT_EQ(grey, GetPixel(imp().viewPort().backBuffer(), client(30, 150).x, client(30, 150).y));
    EXPECT_FALSE(kvtest::takeScreenshot(host().GetSafeHwnd(), "graphctrl/plane-50").empty());
}

HWND comboOf(ZoomDlg& dialog) { return ::GetDlgItem(dialog.GetSafeHwnd(), ZoomDlg::IDC_COMBO_ZOOM); }

// Text beyond 63 characters would be cut to fit the buffer.
std::string windowText(HWND window)
{
    char text[64] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

// Sent, not posted, so the dialog's handler has finished on return. It stands in for the
// notification a user's action would bring; CB_SETCURSEL, for one, sends no CBN_SELCHANGE by
// itself.
void notify(ZoomDlg& dialog, int id, int code, HWND from)
{
    ::SendMessageA(dialog.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(from));
}

TEST(ZoomDialog, KeepsNumbersOnlyAndAnswersTheChosenZoom)
{
    ZoomDlg dialog(&host());
    // Set before the window exists; the combo then opens showing this value.
    dialog.setCurrentZoom(100);
    // Created modeless, so no modal loop blocks the test and it can drive the controls itself.
    ASSERT_TRUE(dialog.Create(ZoomDlg::IDD, &host()));
    dialog.ShowWindow(SW_SHOW);
    pump();
    HWND combo = comboOf(dialog);
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ("Zoom", windowText(dialog.GetSafeHwnd()));
    EXPECT_EQ("100", windowText(combo));
    ASSERT_EQ(8, ::SendMessageA(combo, CB_GETCOUNT, 0, 0));
    char item[16] = {};
    ::SendMessageA(combo, CB_GETLBTEXT, 6, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ("400", item);

    ::SetWindowTextA(combo, "12");
    notify(dialog, ZoomDlg::IDC_COMBO_ZOOM, CBN_EDITCHANGE, combo);
    ::SetWindowTextA(combo, "12a");
    // The edit change before this made "12" the last good text, so the letter in "12a" brings the
    // field back to "12".
    notify(dialog, ZoomDlg::IDC_COMBO_ZOOM, CBN_EDITUPDATE, combo);
    EXPECT_EQ("12", windowText(combo));
    pump();
    EXPECT_FALSE(kvtest::takeScreenshot(dialog.GetSafeHwnd(), "graphctrl/zoom-dialog").empty());

    ::SendMessageA(combo, CB_SETCURSEL, 6, 0);
    // Index 6 counts from zero and is the "400" read above; the OK that follows makes it the
    // answer.
    notify(dialog, ZoomDlg::IDC_COMBO_ZOOM, CBN_SELCHANGE, combo);
    notify(dialog, IDOK, BN_CLICKED, ::GetDlgItem(dialog.GetSafeHwnd(), IDOK));
    EXPECT_EQ(400u, dialog.getCurrentZoom());
    dialog.DestroyWindow();

    ZoomDlg cancelled(&host());
    cancelled.setCurrentZoom(150);
    ASSERT_TRUE(cancelled.Create(ZoomDlg::IDD, &host()));
    ::SetWindowTextA(comboOf(cancelled), "80");
    notify(cancelled, ZoomDlg::IDC_COMBO_ZOOM, CBN_EDITCHANGE, comboOf(cancelled));
    notify(cancelled, IDCANCEL, BN_CLICKED, ::GetDlgItem(cancelled.GetSafeHwnd(), IDCANCEL));
    // The typed 80 is dropped on Cancel and the zoom given before creation stands.
    EXPECT_EQ(150u, cancelled.getCurrentZoom());
    cancelled.DestroyWindow();
    pump();
}

} // namespace

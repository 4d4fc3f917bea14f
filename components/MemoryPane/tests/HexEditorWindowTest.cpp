// The hex editor control in a host window under Xvfb, over the simulated chip's memory through
// CKavrel.exe, driven by sent key, character, mouse and command messages; the selection dragged
// out onto a drop target of the test.
#include <gtest/gtest.h>

#include "BoardMemory.h"
#include "HexEditorCtrl.h"
#include "Waiting.h"

#include "Screenshot.h"
#include "kcl/ScopedCoInitialize.h"

#include <afxole.h>

#include <atomic>
#include <cstdio>
#include <thread>

using MemoryPane::HexEditorCtrl;
using MemoryPane::HexEditorData;
using MemoryPane::layout::Spot;
using memorytest::BoardMemory;
using memorytest::waitUntil;

namespace {

CWinApp theApp("MemoryPaneWindowTest");

std::string hexPair(unsigned char byte)
{
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    return pair;
}

// Sets or clears a key in the thread's key state, as a held key does.
void holdKey(int key, bool down)
{
    BYTE state[256];
    GetKeyboardState(state);
    state[key] = down ? 0x80 : 0;
    SetKeyboardState(state);
}

// A window that takes dropped text: what CF_TEXT held, up to and with its first zero byte.
class TextDropTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_COPY; }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_COPY; }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) override
    {
        ++drops;
        if (HGLOBAL block = data->GetGlobalData(CF_TEXT)) {
            const char* raw = static_cast<const char*>(GlobalLock(block));
            const size_t size = GlobalSize(block);
            text.assign(raw, strnlen(raw, size) < size ? strnlen(raw, size) + 1 : size);
            GlobalUnlock(block);
            GlobalFree(block);
        }
        return TRUE;
    }
    std::string text;
    int drops = 0;
};

class HexEditorWindow : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        com = new kcl::ScopedCoInitialize(COINIT_APARTMENTTHREADED);
        AfxOleInit();
        board = new BoardMemory(L"0x1008");
    }
    // Every reference into CKavrel.exe goes before COM ends on this thread.
    static void TearDownTestSuite()
    {
        delete board;
        board = nullptr;
        OleUninitialize();
        delete com;
        com = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, HBRUSH(COLOR_WINDOW + 1)), "Memory",
                                  WS_POPUP | WS_VISIBLE | WS_CAPTION, 20, 20, 720, 260, nullptr, nullptr));
        CRect client;
        host.GetClientRect(&client);
        ASSERT_TRUE(editor.Create(client, &host));
        data.SetAccessor(board->accessor());
        editor.SetData(&data);
    }
    void TearDown() override
    {
        editor.DestroyWindow();
        host.DestroyWindow();
        holdKey(VK_SHIFT, false);
        holdKey(VK_LBUTTON, false);
    }

    void show(uint32_t start, uint32_t end)
    {
        editor.SetAddressRange(start, end);
        editor.GoToAddress(start);
        editor.SetFocus();
        editor.UpdateWindow();
        ASSERT_TRUE(waitUntil([&] {
            editor.UpdateWindow();
            const auto [from, size] = editor.visibleRange();
            for (uint32_t a = from; a < from + size; ++a)
                if (!data.IsByteAvailable(a) && !data.IsByteUnreadable(a))
                    return false;
            return true;
        }));
    }
    void key(UINT vk) { editor.SendMessage(WM_KEYDOWN, vk, 1); }
    void type(char c) { editor.SendMessage(WM_CHAR, WPARAM(c), 1); }
    CPoint cellPoint(uint32_t offset, bool inHex, int extra = 2) const
    {
        const auto m = editor.metrics();
        const POINT p = MemoryPane::layout::caretPoint({offset, inHex, true}, m, editor.verticalPosition(), 0);
        return CPoint(p.x + extra, p.y + m.lineHeight / 2);
    }
    void click(CPoint point)
    {
        editor.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        editor.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    }
    std::string clipboardBytes(UINT format)
    {
        std::string bytes;
        if (!OpenClipboard(nullptr))
            return "(closed)";
        if (HANDLE handle = GetClipboardData(format)) {
            const char* raw = static_cast<const char*>(GlobalLock(handle));
            bytes.assign(raw, GlobalSize(handle));
            GlobalUnlock(handle);
        }
        CloseClipboard();
        return bytes;
    }

    static kcl::ScopedCoInitialize* com;
    static BoardMemory* board;
    CWnd host;
    HexEditorCtrl editor;
    HexEditorData data;
};

kcl::ScopedCoInitialize* HexEditorWindow::com = nullptr;
BoardMemory* HexEditorWindow::board = nullptr;

TEST_F(HexEditorWindow, MovementKeysAndImmediateTyping)
{
    ASSERT_EQ(board->board("ram-set 37 1000 01 02 03 04 5a 00 00 00"), "");
    show(0x1000, 0x1024);
    struct Step {
        UINT key;
        Spot expected;
    } steps[] = {
        {VK_END, {15, true, false}},  {VK_HOME, {0, true, true}},   {VK_DOWN, {16, true, true}},
        {VK_DOWN, {32, true, true}},  {VK_DOWN, {36, true, true}},  {VK_UP, {20, true, true}},
        {VK_LEFT, {19, true, false}}, {VK_RIGHT, {20, true, true}}, {VK_PRIOR, {4, true, true}},
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(editor.caret(), s.expected) << s.key;
    }
    // On 0x5A at 0x1004: "3" shows 3A unwritten, "C" writes 3C and moves on.
    type('3');
    EXPECT_EQ(board->board("ram-get 37 1004 1"), "5a");
    type('C');
    EXPECT_EQ(board->board("ram-get 37 1004 1"), "3c");
    EXPECT_EQ(editor.caret(), (Spot{5, true, true}));
    // "3" then Right on 0x00 writes 0x30 when the caret leaves the byte.
    type('3');
    key(VK_RIGHT);
    key(VK_RIGHT);
    EXPECT_EQ(board->board("ram-get 37 1005 1"), "30");
    // Nothing is typed at the end position.
    key(VK_NEXT);
    type('7');
    EXPECT_EQ(editor.caret().position, 36u);
}

// The vertical bar follows every move once the messages of the move are taken: page-downs sent
// back to back, a wheel notch, a key that scrolls, and a jump to an address.
TEST_F(HexEditorWindow, TheVerticalBarFollowsTheView)
{
    show(0x1000, 0x9000);
    const auto barAtView = [&] {
        return waitUntil([&] { return editor.GetScrollPos(SB_VERT) == editor.verticalPosition(); }, 5000);
    };
    for (int i = 0; i < 3; ++i)
        editor.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_GT(editor.verticalPosition(), 3);
    EXPECT_TRUE(barAtView());
    const int paged = editor.verticalPosition();
    editor.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(editor.verticalPosition(), paged - 1);
    EXPECT_TRUE(barAtView());
    key(VK_NEXT);
    EXPECT_TRUE(barAtView());
    editor.GoToAddress(0x8000);
    EXPECT_EQ(editor.GetScrollPos(SB_VERT), editor.verticalPosition());
    editor.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_TRUE(barAtView());
    EXPECT_EQ(editor.verticalPosition(), int((0x8000 - 0x1000) / 16) - 1);
}

// A scroll onto bytes still to be read paints once they come, or a frame after the scroll when
// they are late; a scroll onto bytes known paints at once.
TEST_F(HexEditorWindow, AScrollPaintsWithItsBytesOrAFrameLater)
{
    show(0x1000, 0x9000);
    const auto pageKnown = [&] {
        const auto [from, size] = editor.visibleRange();
        for (uint32_t a = from; a < from + size; ++a)
            if (!data.IsByteAvailable(a) && !data.IsByteUnreadable(a))
                return false;
        return true;
    };
    const auto paintDue = [&] { return GetUpdateRect(editor.m_hWnd, nullptr, FALSE) != FALSE; };
    const auto shownWithBytes = [&] {
        return waitUntil([&] { return pageKnown() && !paintDue() && !editor.paintedUnreadBytes(); }, 10000);
    };

    editor.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_FALSE(pageKnown());
    EXPECT_FALSE(paintDue()) << "the unread page was to be painted before its bytes came";
    EXPECT_TRUE(shownWithBytes());

    // Back up: the bytes are known, the page paints at once.
    editor.SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_TRUE(pageKnown());
    EXPECT_TRUE(paintDue());
    EXPECT_TRUE(shownWithBytes());

    // A board slow to answer: the page shows its unread lines meanwhile, then its bytes.
    ASSERT_EQ(board->board("pipe delay 400"), "");
    editor.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    editor.UpdateWindow();
    editor.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_FALSE(pageKnown());
    EXPECT_FALSE(paintDue());
    EXPECT_TRUE(waitUntil([&] { return editor.paintedUnreadBytes(); }, 300)) << "no paint while the bytes were late";
    EXPECT_FALSE(pageKnown());
    ASSERT_EQ(board->board("pipe delay 0"), "");
    EXPECT_TRUE(shownWithBytes());
}

TEST_F(HexEditorWindow, SelectionsAndCopies)
{
    ASSERT_EQ(board->board("ram-set 37 1000 01 02 03 04"), "");
    show(0x1000, 0x1004);
    editor.SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
    EXPECT_TRUE(editor.selectionActive());
    editor.SendMessage(WM_COMMAND, ID_EDIT_COPY);
    EXPECT_EQ(clipboardBytes(RegisterClipboardFormatA(MemoryPane::kBinaryClipboardFormat)),
              std::string("\x01\x02\x03\x04", 4));
    editor.SendMessage(WM_COMMAND, MemoryPane::kCopyTextCommand);
    const std::string text = clipboardBytes(CF_TEXT);
    ASSERT_GE(text.size(), 80u);
    EXPECT_EQ(text.substr(0, 22), "00001000  01 02 03 04 ");
    EXPECT_EQ(text.substr(77, 3), std::string("\r\n\0", 3));

    // Shift with the arrows spans a selection that copies like a mouse selection.
    key(VK_HOME);
    holdKey(VK_SHIFT, true);
    key(VK_RIGHT);
    key(VK_RIGHT);
    key(VK_RIGHT);
    holdKey(VK_SHIFT, false);
    EXPECT_TRUE(editor.selecting());
    EXPECT_TRUE(editor.selectionActive());
    editor.SendMessage(WM_COMMAND, ID_EDIT_COPY);
    EXPECT_EQ(clipboardBytes(RegisterClipboardFormatA(MemoryPane::kBinaryClipboardFormat)),
              std::string("\x01\x02", 2));

    // A click drops it; pressing on one byte and releasing on another selects both.
    click(cellPoint(3, true));
    EXPECT_FALSE(editor.selectionActive());
    editor.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cellPoint(1, true).x, cellPoint(1, true).y));
    editor.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(cellPoint(2, false).x, cellPoint(2, false).y));
    editor.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cellPoint(2, false).x, cellPoint(2, false).y));
    EXPECT_TRUE(editor.selectionActive());
    EXPECT_EQ(editor.selectionStart(), 1u);
    EXPECT_EQ(editor.selectionEnd(), 2u);
}

TEST_F(HexEditorWindow, DraggingToTheBottomEdgeScrolls)
{
    show(0x0, 0x1000);
    const CPoint press = cellPoint(0, true);
    editor.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    holdKey(VK_LBUTTON, true);
    CRect client;
    editor.GetClientRect(&client);
    CPoint bottom(press.x, client.bottom - 2);
    CPoint screen = bottom;
    editor.ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    editor.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(bottom.x, bottom.y));
    EXPECT_TRUE(waitUntil([&] { return editor.verticalPosition() >= 2; }, 10000));
    holdKey(VK_LBUTTON, false);
    editor.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(bottom.x, bottom.y));
    EXPECT_TRUE(editor.selectionActive());
    EXPECT_GT(editor.selectionEnd(), 16u * 10);
}

// The accessor ends at 0x1008: the control reads no further, so its last line shows no "xx".
TEST_F(HexEditorWindow, ShortEndAndAPictureOfEveryState)
{
    // Text up to the accessor's end, so both panes show what the chip holds.
    const std::string text = "Kavrel memory viewer: bytes read from the simulated chip's RAM through "
                             "CKavrel.exe, a 'MemoryAccessor' over serial-one on TcpIn; the end";
    ASSERT_EQ(text.size(), 0x88u);
    std::string setting = "ram-set 37 f80";
    for (const unsigned char c : text)
        setting += " " + hexPair(c);
    ASSERT_EQ(board->board(setting), "");
    show(0x0F80, 0x1008);
    EXPECT_EQ(editor.visibleRange(), std::make_pair(0x0F80u, 0x88u));
    for (uint32_t a = 0x0F80; a < 0x1010; ++a)
        EXPECT_FALSE(data.IsByteUnreadable(a)) << a;
    EXPECT_EQ(data.GetByte(0x0F80), 'K');
    EXPECT_EQ(data.GetByte(0x1007), 'd');

    // Changed on the chip and read again (green), pending (red) and selected bytes.
    ASSERT_EQ(board->board("ram-set 37 f86 4b 41 56 52 45 4c"), "");
    data.Refresh();
    ASSERT_TRUE(waitUntil([&] { return data.IsByteAvailable(0x0F86) && data.IsByteChanged(0x0F86); }));
    data.SetWriteImmediately(false);
    data.SetBytes(0x0FC0, {0xDE, 0xAD, 0xBE, 0xEF});
    const CPoint pressed = cellPoint(0x22, true);
    const CPoint released = cellPoint(0x2D, false);
    editor.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pressed.x, pressed.y));
    editor.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(released.x, released.y));
    editor.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(released.x, released.y));
    EXPECT_TRUE(editor.selectionActive());
    editor.Invalidate();
    editor.UpdateWindow();
    EXPECT_FALSE(kvtest::takeScreenshot(host.m_hWnd, "memorypane/page").empty());
    data.DiscardPending();
    EXPECT_EQ(board->board("ram-get 37 fc0 1"), hexPair(static_cast<unsigned char>(text[0x40])))
        << "discarded bytes never reach the chip";

    // A range reaching the top of the address space paints.
    editor.SetAddressRange(0xFFFFFF00, 0xFFFFFFFF);
    editor.GoToAddress(0xFFFFFFF0);
    editor.UpdateWindow();
    const auto [from, size] = editor.visibleRange();
    EXPECT_EQ(uint64_t(from) + size, 0xFFFFFFFFull);
}

} // namespace

// The paint's picture is made again for every client size: the lines a taller window shows are
// drawn, and the margin right of the lines stays white.
TEST_F(HexEditorWindow, EveryClientSizeIsPaintedWhole)
{
    show(0x0, 0x1008);
    const auto m = editor.metrics();
    const int linesRight = 5 + 78 * m.charWidth;
    for (const int height : {480, 200, 520}) {
        host.SetWindowPos(nullptr, 0, 0, 720, height, SWP_NOMOVE | SWP_NOZORDER);
        CRect client;
        host.GetClientRect(&client);
        editor.MoveWindow(&client);
        editor.GetClientRect(&client);
        ASSERT_TRUE(waitUntil([&] {
            editor.UpdateWindow();
            const auto [from, size] = editor.visibleRange();
            for (uint32_t a = from; a < from + size; ++a)
                if (!data.IsByteAvailable(a))
                    return false;
            return true;
        })) << height;
        editor.Invalidate();
        editor.UpdateWindow();
        // The last whole line: dark address digits at its left, white right of the lines.
        const int top = (client.Height() / m.lineHeight - 1) * m.lineHeight;
        CClientDC dc(&editor);
        int dark = 0, coloured = 0;
        for (int y = top; y < top + m.lineHeight; ++y) {
            for (int x = 5; x < 5 + 8 * m.charWidth; ++x)
                dark += GetRValue(dc.GetPixel(x, y)) < 128 ? 1 : 0;
            for (int x = linesRight; x < client.Width(); x += 3)
                coloured += dc.GetPixel(x, y) != RGB(255, 255, 255) ? 1 : 0;
        }
        EXPECT_GT(dark, 0) << height;
        EXPECT_EQ(coloured, 0) << height;
    }
    EXPECT_FALSE(kvtest::takeScreenshot(host.m_hWnd, "memorypane/resized").empty());
}

TEST_F(HexEditorWindow, TypingInTheCharacterPaneWritesTheCharactersCodes)
{
    ASSERT_EQ(board->board("ram-set 37 1000 00 00 00 00 00 00 00 00 00 00"), "");
    show(0x1000, 0x1020);
    // Left edge of byte 7: "A" goes there, the caret to its right edge (before the group gap);
    // "B" goes to byte 8, the caret on to the left edge of byte 9.
    click(cellPoint(7, false));
    ASSERT_EQ(editor.caret(), (Spot{7, false, true}));
    type('A');
    EXPECT_EQ(board->board("ram-get 37 1007 1"), "41");
    EXPECT_EQ(editor.caret(), (Spot{7, false, false}));
    type('B');
    EXPECT_EQ(board->board("ram-get 37 1007 2"), "41 42");
    EXPECT_EQ(editor.caret(), (Spot{9, false, true}));
    // Digits are characters here: "1" is 0x31.
    type('1');
    EXPECT_EQ(board->board("ram-get 37 1009 1"), "31");
}

TEST_F(HexEditorWindow, TheSelectionDraggedOutCarriesItsCharactersAndStaysUntilADragDropsNothing)
{
    ASSERT_EQ(board->board("ram-set 37 1000 41 42 43"), "");
    show(0x1000, 0x1003);
    CWnd targetWindow;
    ASSERT_TRUE(targetWindow.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), "drop here", WS_POPUP | WS_VISIBLE, 300,
                                      320, 200, 120, nullptr, nullptr));
    TextDropTarget target;
    ASSERT_TRUE(target.Register(&targetWindow));
    editor.SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
    ASSERT_TRUE(editor.selectionActive());

    // Pressed inside the selection; the cursor then leaves the start rectangle for the window
    // (no button is held, so the drag drops where the cursor is).
    const auto drag = [&](CPoint to) {
        const CPoint press = cellPoint(1, true);
        CPoint screen = press;
        editor.ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);
        std::thread mover([&] {
            Sleep(200);
            SetCursorPos(to.x, to.y);
            editor.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 40, press.y + 40));
        });
        editor.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        mover.join();
    };
    drag(CPoint(400, 380));
    EXPECT_EQ(target.drops, 1);
    EXPECT_EQ(target.text, std::string("ABC\0", 4));
    EXPECT_TRUE(editor.selectionActive());
    EXPECT_EQ(board->board("ram-get 37 1000 3"), "41 42 43");

    // Dropped where nothing takes it: the selection goes.
    target.Revoke();
    drag(CPoint(400, 380));
    EXPECT_EQ(target.drops, 1);
    EXPECT_FALSE(editor.selectionActive());
    targetWindow.DestroyWindow();
}

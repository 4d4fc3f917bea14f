// OLE drag and drop: a registered drop target fed a CF_HDROP data object made here (hidden
// window), the effect filter, handler outcomes, cached streams read from their start, and a
// real drag through the system that starts only once the cursor leaves the start rectangle.
#include <afxole.h>

#include <gtest/gtest.h>

#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives both sides of OLE drag and drop, mostly by calling the drop target's COM interface
// directly with a data object made here, and once through the system's own drag loop. Data sources
// own the blocks and streams cached in them, the target asks the data object for a file list, and
// its handler records what arrived for the tests to compare. OLE must be initialised on the thread
// before a window is registered or data is handed over, and windows are revoked before they are
// destroyed.
class OleSession : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }
};

// A CF_HDROP block naming the files.
HGLOBAL makeFileDrop(const std::vector<std::string>& files)
{
    // The header, each name with its null, and one more null that ends the list. Two names of 15
    // characters need 2 * 16 + 1 = 33 bytes after the header; no names need 1.
    size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& file : files)
        size += file.size() + 1;
    // The zeroed memory supplies the list's final null and leaves fWide at 0, which marks the
    // names as ANSI.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    // The names start right behind the header, given as an offset from the start of the block.
    drop->pFiles = sizeof(DROPFILES);
    char* names = reinterpret_cast<char*>(drop + 1);
    for (const std::string& file : files)
    {
        std::memcpy(names, file.c_str(), file.size() + 1);
        names += file.size() + 1;
    }
    GlobalUnlock(block);
    // The caller gets the block unlocked and owns it until a data source takes it.
    return block;
}

class FileDropTarget : public COleDropTarget
{
public:
    DROPEFFECT proposal = DROPEFFECT_COPY;
    BOOL dropSucceeds = TRUE;
    bool throwOnDrop = false;
    // Atomic because the system drag test reads it from a second thread while the drag runs.
    std::atomic<int> enters{0};
    int leaves = 0;
    DROPEFFECT droppedWith = DROPEFFECT_NONE;
    CPoint dropPoint;
    std::vector<std::string> files;

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pData, DWORD keys, CPoint point) override
    {
        ++enters;
        // Entering gives the same answer as moving over, so a test sets one proposal for both.
        return OnDragOver(pWnd, pData, keys, point);
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* pData, DWORD, CPoint) override
    {
        // Without a file list the answer is none, whatever the proposal.
        return pData->IsDataAvailable(CF_HDROP) ? proposal : DROPEFFECT_NONE;
    }
    void OnDragLeave(CWnd*) override { ++leaves; }
    BOOL OnDrop(CWnd*, COleDataObject* pData, DROPEFFECT effect, CPoint point) override
    {
        // Throws before anything is recorded; the caller has to turn this into a failed HRESULT.
        if (throwOnDrop)
            throw std::runtime_error("drop handler failed");
        droppedWith = effect;
        dropPoint = point;
        files.clear();
        if (HGLOBAL block = pData->GetGlobalData(CF_HDROP))
        {
            // An HDROP is the handle of such a global block, so the cast is enough for the shell
            // function.
            auto drop = static_cast<HDROP>(block);
            // The index 0xFFFFFFFF asks for the number of files instead of a name.
            UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i)
            {
                char name[MAX_PATH] = {};
                DragQueryFileA(drop, i, name, sizeof name);
                files.push_back(name);
            }
            // GetGlobalData gives the caller a block to free.
            GlobalFree(block);
        }
        return dropSucceeds;
    }
};

// A hidden window that is a registered drop target, and a data source holding a file drop.
class HiddenDropTarget : public OleSession
{
protected:
    void SetUp() override
    {
        OleSession::SetUp();
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "drop target", WS_POPUP, 50, 60, 200, 100, nullptr, nullptr));
        ASSERT_TRUE(target.Register(&wnd));
        // On the heap with a count of 1, which TearDown gives back through InternalRelease.
        source = new COleDataSource;
        source->CacheGlobalData(CF_HDROP, makeFileDrop({"C:\\boards\\a.hex", "C:\\boards\\b.hex"}));
        // GetInterface adds no reference, so these two pointers are not released and are valid
        // only as long as their objects.
        dropTarget = static_cast<IDropTarget*>(static_cast<void*>(target.GetInterface(&IID_IDropTarget)));
        data = static_cast<IDataObject*>(static_cast<void*>(source->GetInterface(&IID_IDataObject)));
    }
    void TearDown() override
    {
        // The registration goes while the window still exists, and OLE is shut down last.
        target.Revoke();
        source->InternalRelease();
        wnd.DestroyWindow();
        OleSession::TearDown();
    }

    // Enter and drop at client point (10, 20); the effect the drop reports.
    DWORD dragAndDrop(DWORD allowed, HRESULT* dropResult = nullptr)
    {
        // Drop points come in screen coordinates. The window is a plain popup at (50, 60), so its
        // client point (10, 20) is screen point (60, 80).
        POINTL at{50 + 10, 60 + 20};
        DWORD effect = allowed;
        EXPECT_EQ(dropTarget->DragEnter(data, MK_LBUTTON, at, &effect), S_OK);
        // The effect goes in as what is allowed and comes out as what was chosen, so DragEnter has
        // overwritten it.
        effect = allowed;
        HRESULT hr = dropTarget->Drop(data, 0, at, &effect);
        if (dropResult)
            *dropResult = hr;
        return effect;
    }

    CWnd wnd;
    FileDropTarget target;
    COleDataSource* source = nullptr;
    IDropTarget* dropTarget = nullptr;
    IDataObject* data = nullptr;
};

TEST_F(HiddenDropTarget, RegisteredTargetReceivesTheDroppedFiles)
{
    // The refusal proves that the fixture's Register reached the system.
    EXPECT_EQ(RegisterDragDrop(wnd.m_hWnd, dropTarget), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(dragAndDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE), static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(target.enters, 1);
    EXPECT_EQ(target.droppedWith, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(target.dropPoint, CPoint(10, 20));  // client coordinates
    EXPECT_EQ(target.files, (std::vector<std::string>{"C:\\boards\\a.hex", "C:\\boards\\b.hex"}));
    target.Revoke();
    EXPECT_EQ(RegisterDragDrop(wnd.m_hWnd, dropTarget), S_OK);  // free again
    // Undoes the direct registration made just above, which the target object knows nothing of.
    RevokeDragDrop(wnd.m_hWnd);
}

TEST_F(HiddenDropTarget, DropOutcomes)
{
    struct Case
    {
        const char* what;
        DROPEFFECT proposal;
        DWORD allowed;
        BOOL dropSucceeds;
        DWORD effect;
        int leaves;
    };
    // The proposal is fitted to what the source allows: a copy becomes a move when only a move is
    // allowed. If nothing fits, as with a link against copy, the drop handler isn't run and the
    // target gets a leave. A handler that runs and fails also reports none, but without a leave.
    const Case cases[] = {
        {"copy proposed, only move allowed: a move", DROPEFFECT_COPY, DROPEFFECT_MOVE, TRUE, DROPEFFECT_MOVE, 0},
        {"move proposed, only copy allowed: a copy", DROPEFFECT_MOVE, DROPEFFECT_COPY, TRUE, DROPEFFECT_COPY, 0},
        {"copy proposed, only link allowed: a link", DROPEFFECT_COPY, DROPEFFECT_LINK, TRUE, DROPEFFECT_LINK, 0},
        {"link proposed, only copy allowed: none", DROPEFFECT_LINK, DROPEFFECT_COPY, TRUE, DROPEFFECT_NONE, 1},
        {"nothing proposed: a leave", DROPEFFECT_NONE, DROPEFFECT_COPY, TRUE, DROPEFFECT_NONE, 1},
        {"the drop handler fails: none", DROPEFFECT_COPY, DROPEFFECT_COPY, FALSE, DROPEFFECT_NONE, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        target.proposal = c.proposal;
        target.dropSucceeds = c.dropSucceeds;
        // The rows share one target, so its records are reset each time.
        target.leaves = 0;
        target.droppedWith = DROPEFFECT_NONE;
        EXPECT_EQ(dragAndDrop(c.allowed), c.effect);
        EXPECT_EQ(target.leaves, c.leaves);
        // Where the handler ran, it got the filtered effect, even in the failing row, where it saw
        // a copy although the drop reported none.
        if (c.leaves == 0)
            EXPECT_EQ(target.droppedWith, AfxFilterDropEffect(c.proposal, c.allowed));
    }

    target.proposal = DROPEFFECT_COPY;
    target.throwOnDrop = true;
    HRESULT hr = S_OK;
    dragAndDrop(DROPEFFECT_COPY, &hr);
    // The exception stops at the COM boundary and comes out as an HRESULT.
    EXPECT_EQ(hr, E_UNEXPECTED);
}

TEST_F(OleSession, CachedStreamIsReadFromItsStartByEveryReader)
{
    const CLIPFORMAT format = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("MfcOleTest.stream"));
    auto* source = new COleDataSource;
    COleStreamFile writer;
    ASSERT_TRUE(writer.CreateMemoryStream());
    // Leaves the stream's position at 13, its end; a reader given the stream as it stands would
    // get nothing.
    writer.Write("register data", 13);
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTREAM;
    // Detach hands the stream over to the medium, which the source then caches.
    medium.pstm = writer.Detach();
    source->CacheData(format, &medium);
    // Not text, just a block of known size: a header and one null.
    source->CacheGlobalData(CF_TEXT, makeFileDrop({}));

    COleDataObject data;
    // FALSE leaves the source's count alone, so the InternalRelease at the end can reach 0.
    data.Attach(static_cast<IDataObject*>(static_cast<void*>(source->GetInterface(&IID_IDataObject))), FALSE);
    EXPECT_TRUE(data.IsDataAvailable(format));
    EXPECT_TRUE(data.IsDataAvailable(CF_TEXT));
    EXPECT_FALSE(data.IsDataAvailable(CF_HDROP));
    // The second round shows that the first reader's position doesn't carry over.
    for (int reader = 0; reader < 2; ++reader)
    {
        STGMEDIUM got{};
        ASSERT_TRUE(data.GetData(format, &got));
        ASSERT_EQ(got.tymed, static_cast<DWORD>(TYMED_ISTREAM));
        COleStreamFile file(got.pstm);
        char text[32] = {};
        EXPECT_EQ(file.Read(text, sizeof text), 13u);
        EXPECT_STREQ(text, "register data");
    }
    EXPECT_EQ(data.GetGlobalData(format), nullptr);  // only as a stream
    HGLOBAL copy = data.GetGlobalData(CF_TEXT);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GlobalSize(copy), sizeof(DROPFILES) + 1);
    GlobalFree(copy);

    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data.GetIDataObject(FALSE)->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    // Room for four, so a format listed beyond the two cached ones would show in the count.
    FORMATETC listed[4];
    ULONG count = 0;
    formats->Next(4, listed, &count);
    formats->Release();
    EXPECT_EQ(count, 2u);
    data.Release();
    EXPECT_EQ(source->InternalRelease(), 0u);
}

// A window with a vertical scroll bar that counts the scroll steps it is asked for.
class ScrollCountingWnd : public CWnd
{
public:
    int linesDown = 0;

protected:
    afx_msg void OnVScroll(UINT nSBCode, UINT, CScrollBar*)
    {
        // Other scroll codes are ignored, so a step in a wrong direction would leave the count
        // short.
        if (nSBCode == SB_LINEDOWN)
            ++linesDown;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ScrollCountingWnd, CWnd)
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

TEST_F(OleSession, DragNearAnEdgeScrollsAfterTheDelay)
{
    ScrollCountingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "scrolling", WS_POPUP | WS_VSCROLL, 0, 0, 200, 100, nullptr, nullptr));
    FileDropTarget target;
    ASSERT_TRUE(target.Register(&wnd));
    // Lives on the stack, so it is not released through its count as the fixture's source is.
    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, makeFileDrop({"C:\\boards\\a.hex"}));
    auto* dropTarget = static_cast<IDropTarget*>(static_cast<void*>(target.GetInterface(&IID_IDropTarget)));
    auto* data = static_cast<IDataObject*>(static_cast<void*>(source.GetInterface(&IID_IDataObject)));
    CRect client;
    wnd.GetClientRect(&client);
    // Three pixels above the lower edge. The width is taken from the client area because the
    // scroll bar uses part of the window's 200.
    CPoint nearBottom(client.Width() / 2, client.bottom - 3);
    wnd.ClientToScreen(&nearBottom);

    // Entering in the inset: a scroll effect, the handler is not asked, no step before the delay.
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(dropTarget->DragEnter(data, 0, POINTL{nearBottom.x, nearBottom.y}, &effect), S_OK);
    EXPECT_TRUE(effect & DROPEFFECT_SCROLL);
    EXPECT_EQ(target.enters, 0);
    // Scrolling goes by elapsed time but moves on only in a DragOver call; the extra 200 ms keep
    // the wait clearly past the delay.
    Sleep(COleDropTarget::nScrollDelay + 200);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(dropTarget->DragOver(0, POINTL{nearBottom.x, nearBottom.y}, &effect), S_OK);
    EXPECT_EQ(wnd.linesDown, 1);
    Sleep(COleDropTarget::nScrollInterval + 200);
    dropTarget->DragOver(0, POINTL{nearBottom.x, nearBottom.y}, &effect);
    EXPECT_EQ(wnd.linesDown, 2);

    // Back in the middle: the handler decides again and scrolling stops.
    CPoint middle = client.CenterPoint();
    wnd.ClientToScreen(&middle);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    dropTarget->DragOver(0, POINTL{middle.x, middle.y}, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    // Waits long enough for another step, so an unchanged count proves that scrolling ended.
    Sleep(COleDropTarget::nScrollDelay + 200);
    dropTarget->DragOver(0, POINTL{middle.x, middle.y}, &effect);
    EXPECT_EQ(wnd.linesDown, 2);
    EXPECT_EQ(dropTarget->DragLeave(), S_OK);
    EXPECT_EQ(target.leaves, 1);
    target.Revoke();
    wnd.DestroyWindow();
}

// Drops as soon as the target has seen the drag.
class DropOnceEntered : public COleDropSource
{
public:
    explicit DropOnceEntered(FileDropTarget& target) : target_(target) {}
    // The key state is ignored because no mouse button is really held in the test. Escape still
    // cancels, and until the target has been entered the drag goes on.
    SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD) override
    {
        if (bEscapePressed)
            return DRAGDROP_S_CANCEL;
        return target_.enters > 0 ? DRAGDROP_S_DROP : S_OK;
    }

private:
    // Must outlive the drop source, which reads it on each query.
    FileDropTarget& target_;
};

TEST_F(OleSession, DragThroughTheSystemStartsOnceTheCursorLeavesTheStartRectangle)
{
    CWnd wnd;
    // Covers the screen from (100, 100) to (340, 260), so both cursor positions used below lie
    // over it.
    ASSERT_TRUE(wnd.CreateEx(WS_EX_TOPMOST, nullptr, "drag", WS_POPUP | WS_VISIBLE, 100, 100, 240, 160, nullptr, nullptr));
    wnd.UpdateWindow();
    wnd.SetFocus();
    FileDropTarget target;
    ASSERT_TRUE(target.Register(&wnd));
    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, makeFileDrop({"C:\\boards\\c.hex"}));
    DropOnceEntered dropSource(target);

    SetCursorPos(150, 150);
    // In screen coordinates: (150, 150) is inside and (250, 200) is outside.
    CRect start(140, 140, 160, 160);
    std::atomic<bool> left{false};
    // Stays -1 if the thread never gets to its reading, which keeps that apart from a true 0.
    int entersBeforeLeaving = -1;
    // DoDragDrop blocks the window's thread, so the moves have to come from another one.
    std::thread mover([&] {
        // Client (50, 50) is screen (150, 150), the cursor's place.
        PostMessageA(wnd.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));  // still inside
        // Gives a drag that starts too early time to reach the target before the count is read.
        Sleep(500);
        entersBeforeLeaving = target.enters;
        left = true;
        SetCursorPos(250, 200);
        // Client (150, 100) is screen (250, 200), matching the cursor just set.
        PostMessageA(wnd.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(150, 100));
    });
    DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY, &start, &dropSource);
    // Joined before its plain variable is read.
    mover.join();
    EXPECT_TRUE(left);
    EXPECT_EQ(entersBeforeLeaving, 0);
    EXPECT_EQ(effect, static_cast<DROPEFFECT>(DROPEFFECT_COPY));
    EXPECT_EQ(target.files, std::vector<std::string>{"C:\\boards\\c.hex"});

    // A button released inside the rectangle ends before any drag.
    SetCursorPos(150, 150);
    // Back to 0, so the check below covers this second attempt alone.
    target.enters = 0;
    // Posted before the call; it waits in this thread's queue until DoDragDrop takes it out, and
    // the answer is none.
    wnd.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY, &start, &dropSource), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
    EXPECT_EQ(target.enters, 0);
    target.Revoke();
    wnd.DestroyWindow();
}

} // namespace

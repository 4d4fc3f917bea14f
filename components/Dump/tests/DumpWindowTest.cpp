// The Dump View in a frame of the test's own under Xvfb, over a project of the test's own: blocks
// queued before the window shown at once, the trim and Clear, the options dialog opened by the
// posted message (its rows' colours read back by pixel, rows unchecked, a refused subscription),
// and a block that arrives after the view has gone; the frame's "&Dump" entries and their
// commands.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "DialogAnswerer.h"
#include "DumpDocumentTempl.h"
#include "DumpFrame.h"
#include "DumpIds.h"
#include "DumpView.h"
#include "FakeProject.h"
#include "KavrelDumpOptionDlg.h"
#include "ModuleState.h"
#include "Screenshot.h"
#include "TestSupport.h"

#include "FrameCommon/ViewWrapper.h"
#include "kcl/ScopedCoInitialize.h"

#include <commctrl.h>

#include <string>

using Dump::DumpView;
using Dump::KavrelDumpOptionDlg;
using namespace dumptest;

namespace {

// MFC looks up its one application object through AfxGetApp, so the module needs a CWinApp even
// though no test refers to it.
CWinApp theApp("DumpWindowTest");

using Wrapper = KavrelCtrls::ViewWrapper_T<DumpView>;

// Whether some pixel of the list's row has exactly the colour.
bool rowShows(HWND list, int row, COLORREF colour)
{
    // LVM_GETITEMRECT reads from rect.left which part of the row is wanted, then overwrites the
    // whole struct with the answer.
    RECT rect{LVIR_LABEL, 0, 0, 0};
    // A row that does not exist also gives false, so false alone does not prove that the row was
    // painted without the colour.
    if (!SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect)))
        return false;
    // The pixels are read from the screen, so the list must repaint first; RDW_UPDATENOW has the
    // paint done before the call returns.
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(list);
    bool found = false;
    for (int y = rect.top; y < rect.bottom && !found; ++y)
        for (int x = rect.left; x < rect.right && !found; ++x)
            found = GetPixel(dc, x, y) == colour;
    ReleaseDC(list, dc);
    return found;
}

// Ticks or clears a row through its state image, where index 1 is the empty box and 2 the ticked
// one. The macro shifts the index into bits 12 to 15, so true gives 0x2000 and false 0x1000; the
// state mask leaves the selection bits alone.
void setCheck(HWND list, int row, bool checked)
{
    LVITEMA item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// The text is cut to the 128-byte buffer, and the zeroed buffer gives an empty string if the list
// fills in nothing.
std::string itemText(HWND list, int row)
{
    char text[128] = {};
    LVITEMA item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

// Gives each test a fresh project and a visible frame. A test calls setUpView, which subscribes
// the view while it has no window, then show, which puts it into the frame inside a wrapper. From
// then on the view goes with the frame and must not be deleted by the test.
class DumpWindow : public testing::Test {
protected:
    // COM is initialised once for the suite, on the thread that runs the tests, and stays up until
    // the last test has released its project.
    static void SetUpTestSuite() { com = new kcl::ScopedCoInitialize(COINIT_APARTMENTTHREADED); }
    static void TearDownTestSuite()
    {
        delete com;
        com = nullptr;
    }

    void SetUp() override
    {
        project = FakeProject::create();
        project->addComponent(L"Scaler", {{L"Stream", true, true}, {L"Messenger", true, true}});
        // A CFrameWnd made with new deletes itself when its window is destroyed, which is why
        // TearDown calls DestroyWindow and nothing deletes the pointer.
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Dump test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 400)));
    }

    void TearDown() override
    {
        // Null when the test has destroyed the frame itself.
        if (frame)
            frame->DestroyWindow();  // the wrapper and its view go with it
        handleMessagesUntil([] { return true; });
    }

    // A view through its set-up dialog (OK), not yet with a window.
    DumpView* setUpView()
    {
        auto* view = new DumpView;
        // The answerer has to exist before initialize is called, because initialize shows the
        // dialog and needs its answer to go on.
        const kvtest::DialogAnswerer answer(IDOK);
        // No wrapper owns the view yet, so a failed set-up has to delete it here.
        if (!view->initialize(IKV_ProjectPtr(project.p))) {
            delete view;
            return nullptr;
        }
        return view;
    }

    Wrapper* show(DumpView* view)
    {
        auto* wrapper = new Wrapper(view);
        CRect client;
        frame->GetClientRect(&client);
        if (!wrapper->create(frame, client, 1923))
            return nullptr;
        return wrapper;
    }

    // Feature 0 of the only component; its blocks are the lines that start with "00" in the
    // expected texts, and those of messenger() start with "01".
    FakeFeature& stream() { return *project->components[0]->features[0]; }
    FakeFeature& messenger() { return *project->components[0]->features[1]; }

    static kcl::ScopedCoInitialize* com;
    ATL::CComPtr<FakeProject> project;
    CFrameWnd* frame = nullptr;
};

kcl::ScopedCoInitialize* DumpWindow::com = nullptr;

TEST_F(DumpWindow, BlocksFromTheSetUpShowAtOnceTheOldestLinesGoAndClearEmpties)
{
    DumpView* view = setUpView();
    ASSERT_TRUE(view);
    // The subscription is made during set-up, before there is a window, so blocks can already
    // arrive.
    ASSERT_EQ(stream().listenerCount(), 1u);
    // Delivered first but with the later time: 2.0 against 1.0 for the messenger's block. The
    // expected text has the messenger's line on top, so waiting blocks are ordered by time and not
    // by arrival. It also shows direction 1 as "<" and direction 2 as ">".
    stream().deliver(2, 2.0, bytes(3, 0x10));
    messenger().deliver(1, 1.0, bytes(1, 0x20));
    ASSERT_TRUE(show(view));
    // No later block is needed: the window's first update shows what waited.
    ASSERT_TRUE(handleMessagesUntil([&] { return !textOf(*view).empty(); }));
    EXPECT_EQ(textOf(*view), "01<0000: 20 \r\n00>0000: 10 11 12 \r\n");
    HWND edit = ::GetDlgItem(view->m_hWnd, DumpView::kEditId);
    EXPECT_EQ(edit, view->editControl().m_hWnd);
    CRect client, placed;
    view->GetClientRect(&client);
    ::GetWindowRect(edit, &placed);
    view->ScreenToClient(&placed);
    // The edit control must fill the view's client area exactly; its screen rectangle is converted
    // first so that both are in client coordinates.
    EXPECT_EQ(placed, client);

    // 3990 lines, then a batch of 20 blocks: 9 lines go from the top first.
    SECEdit* model = view->editControl().GetEditModel();
    std::string filler;
    // The text ends in a line break, so its last line is empty and the first filler goes there.
    // Each filler line therefore carries its own zero-based index: with the two dump lines and the
    // empty one the count is 3, and "99:2" to "99:3988" bring it to 3990.
    for (int i = model->GetLineCount() - 1; i < 3989; ++i)
        filler += "99:" + std::to_string(i) + "\r\n";
    model->InsertText(model->GetLastLine(), 0, filler.c_str());
    ASSERT_EQ(model->GetLineCount(), 3990);
    // No messages are handled between the deliveries, so the blocks wait together. The times rise
    // from 10 to 29, which keeps them in order, and each block has one byte and so takes one line.
    for (int i = 0; i < 20; ++i)
        stream().deliver(2, 10.0 + i, bytes(1, static_cast<unsigned char>(i)));
    ASSERT_TRUE(handleMessagesUntil([&] { return model->GetLineCount() > 3990; }));
    // 3990 + 20 - 9 = 4001, which is 4000 lines of text and the empty line after the last line
    // break.
    EXPECT_EQ(model->GetLineCount(), 3990 + 20 - 9);
    EXPECT_STREQ(model->GetLine(0), "99:9");  // the two dump lines and seven filler lines went
    // The last line is the empty one, so the newest block is one above it; its byte is 19, shown
    // as hexadecimal 13.
    EXPECT_STREQ(model->GetLine(model->GetLastLine() - 1), "00>0000: 13 ");
    EXPECT_FALSE(model->CanUndo());

    // SendMessage returns after the command has been handled, so the text can be checked without
    // waiting.
    view->SendMessage(WM_COMMAND, Dump::MID_DUMP_CLEAR);
    EXPECT_EQ(textOf(*view), "");
    messenger().deliver(1, 30.0, bytes(1, 0x44));
    ASSERT_TRUE(handleMessagesUntil([&] { return !textOf(*view).empty(); }));
    EXPECT_EQ(textOf(*view), "01<0000: 44 \r\n");
    kvtest::takeScreenshot(frame->m_hWnd, "dump/view-in-process");
}

TEST_F(DumpWindow, OptionsDialogColoursItsRowsAndItsChoiceChangesWhatIsShown)
{
    DumpView* view = setUpView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(show(view));
    // Each field starts with the value that fails its check below, so an inspection that never ran
    // cannot pass. That is why sendGreenWhenSelected alone starts true.
    struct Seen {
        std::vector<std::string> dispatchers;
        bool sendGreen = false, receiveBlue = false, userBrown = false;
        bool receiveBlackWhenUnchecked = false, sendGreenWhenSelected = true, stillSelected = false;
    } seen;
    {
        const kvtest::DialogAnswerer answer(IDOK, [&](HWND dialog) {
            HWND dispatchers = GetDlgItem(dialog, KavrelDumpOptionDlg::kDispatcherListId);
            HWND filters = GetDlgItem(dialog, KavrelDumpOptionDlg::kFilterListId);
            for (int row = 0; row < ListView_GetItemCount(dispatchers); ++row)
                seen.dispatchers.push_back(itemText(dispatchers, row));
            // A COLORREF is 0x00BBGGRR: 0x00008000 is a half-bright green, 0x00FF0000 pure blue,
            // and 0x0008658B has red 8B, green 65 and blue 08, a brown.
            seen.sendGreen = rowShows(filters, 0, 0x00008000);
            seen.receiveBlue = rowShows(filters, 1, 0x00FF0000);
            seen.userBrown = rowShows(filters, 2, 0x0008658B);
            kvtest::takeScreenshot(dialog, "dump/options");
            setCheck(filters, 1, false);
            // Both halves are needed: black must appear and the blue must be gone. Each rowShows
            // call repaints the list, so it sees the new check state.
            seen.receiveBlackWhenUnchecked = rowShows(filters, 1, 0x00000000) && !rowShows(filters, 1, 0x00FF0000);
            // A selected row is painted in the selection colours and stays selected.
            ListView_SetItemState(filters, 0, LVIS_SELECTED, LVIS_SELECTED);
            seen.sendGreenWhenSelected = rowShows(filters, 0, 0x00008000);
            seen.stillSelected = (ListView_GetItemState(filters, 0, LVIS_SELECTED) & LVIS_SELECTED) != 0;
            // Row 1 is the messenger, which must lose its listener once OK is applied.
            setCheck(dispatchers, 1, false);
        });
        // Posted and not sent, so the call returns at once and the dialog opens while
        // handleMessagesUntil handles messages; the answerer must live until then.
        view->PostMessage(Dump::MID_DUMP_OPEN_OPTIONDLG);
        ASSERT_TRUE(handleMessagesUntil([&] { return answer.answered(); }));
    }
    // The number in brackets is the one that starts the dispatcher's lines in the dump.
    EXPECT_EQ(seen.dispatchers, (std::vector<std::string>{"Stream On Scaler (00)", "Messenger On Scaler (01)"}));
    EXPECT_TRUE(seen.sendGreen);
    EXPECT_TRUE(seen.receiveBlue);
    EXPECT_TRUE(seen.userBrown);
    EXPECT_TRUE(seen.receiveBlackWhenUnchecked);
    EXPECT_FALSE(seen.sendGreenWhenSelected);
    EXPECT_TRUE(seen.stillSelected);
    ASSERT_TRUE(handleMessagesUntil([&] { return view->shownDirections().size() == 2; }));
    // The filter rows stand for directions 2, 1 and 1000 in that order. Unchecking row 1 leaves 2
    // and 1000 here; the last test unchecks row 0 and is left with 1 and 1000.
    EXPECT_EQ(view->shownDirections(), (std::vector<long>{2, 1000}));
    EXPECT_EQ(messenger().listenerCount(), 0u);
    ASSERT_EQ(stream().listenerCount(), 1u);
    // The block in the hidden direction comes first and has the earlier time, so if it were shown
    // it would stand above the expected line.
    stream().deliver(1, 1.0, bytes(1, 0x01));
    stream().deliver(2, 2.0, bytes(1, 0x02));
    ASSERT_TRUE(handleMessagesUntil([&] { return !textOf(*view).empty(); }));
    EXPECT_EQ(textOf(*view), "00>0000: 02 \r\n");
}

TEST_F(DumpWindow, ARefusedSubscriptionShowsAnErrorAndTheViewGoesOn)
{
    DumpView* view = setUpView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(show(view));
    // Set only after the set-up has subscribed, so that the refusal hits the subscription made by
    // the options dialog's OK. The value has its top bit set and so counts as a failure;
    // AddDumpListener uses it once and then clears it.
    stream().refuseNextAdd = 0x80045652;
    std::string errorText;
    {
        // The options (OK), then the error box the refusal brings (OK).
        const DialogsInTurn answers({{IDOK, {}},
                                     {IDOK, [&](HWND box) {
                                          char text[256] = {};
                                          // Goes through the box's child windows and keeps the
                                          // text that contains "connected"; the buttons and the
                                          // icon have other texts or none.
                                          for (HWND child = GetWindow(box, GW_CHILD); child;
                                               child = GetWindow(child, GW_HWNDNEXT)) {
                                              GetWindowTextA(child, text, sizeof text);
                                              if (std::string(text).find("connected") != std::string::npos)
                                                  errorText = text;
                                          }
                                      }}});
        view->PostMessage(Dump::MID_DUMP_OPEN_OPTIONDLG);
        ASSERT_TRUE(handleMessagesUntil([&] { return answers.answered() == 2; }));
    }
    // This is the description the fake feature put into its COM error info, so the box shows the
    // dispatcher's own words.
    EXPECT_EQ(errorText, "Feature is not connected");
    EXPECT_TRUE(::IsWindow(view->m_hWnd));
    stream().refuseNextAdd = S_OK;
    {
        const kvtest::DialogAnswerer options(IDOK);
        view->PostMessage(Dump::MID_DUMP_OPEN_OPTIONDLG);
        ASSERT_TRUE(handleMessagesUntil([&] { return options.answered(); }));
    }
    // One listener on each feature: the second OK subscribes the refused stream again and leaves
    // no second listener on the messenger.
    ASSERT_TRUE(handleMessagesUntil([&] { return stream().listenerCount() == 1 && messenger().listenerCount() == 1; }));
    messenger().deliver(2, 1.0, bytes(1, 0x33));
    ASSERT_TRUE(handleMessagesUntil([&] { return !textOf(*view).empty(); }));
    EXPECT_EQ(textOf(*view), "01>0000: 33 \r\n");
}

TEST_F(DumpWindow, ABlockAfterTheViewHasGoneIsDropped)
{
    DumpView* view = setUpView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(show(view));
    ASSERT_EQ(stream().everHeard.size(), 2u);  // the set-up's listener and the OK's
    // The latest listener is the one in use. The extra reference keeps it alive after the view has
    // unsubscribed it, like a dispatcher that is still about to call it.
    const ATL::CComPtr<IKV_DumpListener> late = stream().everHeard.back();
    frame->DestroyWindow();
    // The frame has deleted itself with its window, so the pointer is cleared to keep TearDown
    // away from it.
    frame = nullptr;
    EXPECT_EQ(stream().listenerCount(), 0u);
    const SafeArrayHolder data = byteArray(4);
    // The listener outlives its view and must still accept the call, answering S_OK with nowhere
    // to show the block.
    EXPECT_EQ(late->OnDump(2, 1.0, data.get()), S_OK);
}

TEST_F(DumpWindow, AFlushArmedFromAnotherThreadRunsOnTheWindowsThread)
{
    DumpView* view = setUpView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(show(view));
    // The worker gets only a raw pointer, so this reference has to last until the worker has
    // ended.
    const ATL::CComPtr<IKV_DumpListener> listener = stream().listeners.front();
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](void* target) -> DWORD {
            const SafeArrayHolder data = byteArray(2);
            static_cast<IKV_DumpListener*>(target)->OnDump(2, 1.0, data.get());
            return 0;
        },
        listener.p, 0, nullptr);
    // The text can change only while this thread handles messages, so the worker's block has to
    // reach the window through its message queue.
    ASSERT_TRUE(handleMessagesUntil([&] { return !textOf(*view).empty(); }));
    // Waits for the thread to finish, for at most ten seconds, before the handle is closed and the
    // listener released.
    WaitForSingleObject(worker, 10000);
    CloseHandle(worker);
    EXPECT_EQ(textOf(*view), "00>0000: 00 01 \r\n");
}

} // namespace

TEST_F(DumpWindow, TheDumpPopupsEntriesComeFromTheFrameAndTheirCommandsReachTheView)
{
    using Zfw::Mfc::MenuItem;
    const ztk::auto_ptr<Zfw::Document> document = Dump::documentTemplate().createDocument("");
    auto* mfcDocument = dynamic_cast<Zfw::Mfc::Document*>(document.get());
    ASSERT_TRUE(mfcDocument);
    const ztk::auto_ptr<Dump::DumpFrame> dumpFrame(new Dump::DumpFrame(*mfcDocument));
    Zfw::Mfc::MenuItemList items;
    dumpFrame->getMenuItemList(items, "&Dump");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->getType(), MenuItem::separator);
    EXPECT_EQ(items[0]->getPriority(), 9001u);
    const auto* options = dynamic_cast<const MenuItem::Button*>(items[1].get());
    const auto* clear = dynamic_cast<const MenuItem::Button*>(items[2].get());
    // dynamic_cast gives null for an entry that is not a button, so this stops the test before the
    // titles are read.
    ASSERT_TRUE(options && clear);
    EXPECT_EQ(std::string(options->getTitle().c_str()), "Options");
    EXPECT_EQ(options->getMessID(), Dump::MID_DUMP_OPTIONS);
    EXPECT_EQ(options->getPriority(), 6u);
    EXPECT_EQ(std::string(clear->getTitle().c_str()), "Clear Dump");
    EXPECT_EQ(clear->getMessID(), Dump::MID_DUMP_CLEAR);
    EXPECT_EQ(clear->getPriority(), 7u);
    Zfw::Mfc::MenuItemList other;
    // Any other popup name has to leave the list empty, or the dump's entries would turn up in
    // foreign menus.
    dumpFrame->getMenuItemList(other, "&Edit");
    EXPECT_TRUE(other.empty());

    // "Options", chosen, reaches the view through its wrapper and shows the set-up dialog, whose
    // choice applies; "Clear Dump" empties the view.
    DumpView* view = setUpView();
    ASSERT_TRUE(view);
    Wrapper* wrapper = show(view);
    ASSERT_TRUE(wrapper);
    stream().deliver(1, 1.0, bytes(1, 0x01));
    ASSERT_TRUE(handleMessagesUntil([&] { return !textOf(*view).empty(); }));
    std::string caption;
    {
        const kvtest::DialogAnswerer answer(IDOK, [&](HWND dialog) {
            char text[64] = {};
            GetWindowTextA(dialog, text, sizeof text);
            caption = text;
            // Row 0 is direction 2, so directions 1 and 1000 are left.
            setCheck(GetDlgItem(dialog, KavrelDumpOptionDlg::kFilterListId), 0, false);
        });
        // Sent to the wrapper and not to the view, unlike the Clear command in the first test, so
        // it also checks that the wrapper passes commands on.
        wrapper->SendMessage(WM_COMMAND, Dump::MID_DUMP_OPTIONS);
        ASSERT_TRUE(handleMessagesUntil([&] { return answer.answered(); }));
    }
    EXPECT_EQ(caption, "Options");
    ASSERT_TRUE(handleMessagesUntil([&] { return view->shownDirections().size() == 2; }));
    EXPECT_EQ(view->shownDirections(), (std::vector<long>{1, 1000}));
    wrapper->SendMessage(WM_COMMAND, Dump::MID_DUMP_CLEAR);
    EXPECT_EQ(textOf(*view), "");
}

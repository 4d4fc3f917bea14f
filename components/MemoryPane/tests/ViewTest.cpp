// The memory view in a host window over a free-threaded accessor of the test's own: its row of
// controls and their layout, the write mode toggle, the address box's range rule and list, and
// the upload and download commands' enabling.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "FakeAccessor.h"
#include "MemoryView.h"
#include "Waiting.h"

#include "FrameCommon/ViewWrapper.h"
#include "kcl/ScopedCoInitialize.h"

using MemoryPane::MemoryView;
using memorytest::waitUntil;

namespace {

class EnableRecorder : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on != FALSE; }
    bool enabled = false;
};

CRect placeOf(CWnd& parent, UINT id)
{
    CRect rect;
    parent.GetDlgItem(id)->GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

} // namespace

TEST(MemoryPaneView, ControlsWriteModeAndAddressBox)
{
    const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    CFrameWnd host;
    ASSERT_TRUE(host.Create(nullptr, "Memory view host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 760, 420)));
    CRect client;
    host.GetClientRect(&client);
    auto* wrapper = new KavrelCtrls::ViewWrapper_T<MemoryView>(new MemoryView);
    ASSERT_TRUE(wrapper->create(&host, client, MemoryView::kViewId));
    MemoryView& view = *wrapper->getView();
    EnableRecorder transfer;
    view.OnUpdateTransfer(&transfer);
    EXPECT_FALSE(transfer.enabled) << "no accessor yet";

    memorytest::FakeAccessor* accessor = memorytest::newFakeAccessor(0x2000);
    view.setMemoryAccessor(kcl::GIT_Ptr<IKV_MemoryAccessor>(accessor));
    view.OnInitialUpdate();
    view.OnUpdateTransfer(&transfer);
    EXPECT_TRUE(transfer.enabled);

    // The row at y 5, the editor below it over the rest.
    CWnd& refresh = *view.GetDlgItem(MemoryView::kRefreshId);
    ASSERT_TRUE(waitUntil([&] { return placeOf(view, MemoryView::kRefreshId).top == 5; }));
    const CRect label = placeOf(view, MemoryView::kLabelId);
    const CRect box = placeOf(view, MemoryView::kAddressBoxId);
    const CRect refreshPlace = placeOf(view, MemoryView::kRefreshId);
    const CRect immediate = placeOf(view, MemoryView::kWriteImmediatelyId);
    const CRect writeData = placeOf(view, MemoryView::kWriteDataId);
    EXPECT_EQ(label.left, 0);
    EXPECT_EQ(box.left, label.right + 4);
    EXPECT_EQ(refreshPlace.left, box.right + 5);
    EXPECT_EQ(immediate.left, refreshPlace.right + 5);
    EXPECT_EQ(writeData.left, immediate.right + 5);
    EXPECT_EQ(refreshPlace.Size(), CSize(110, 24));
    const CRect editor = placeOf(view, 2013);
    EXPECT_EQ(editor.top, 24 + 12);
    CRect viewClient;
    view.GetClientRect(&viewClient);
    EXPECT_EQ(editor.Width(), viewClient.Width());
    EXPECT_EQ(editor.bottom, viewClient.bottom);
    (void)refresh;

    // A fresh view writes at once; clearing the mode enables Write Data, setting it again
    // writes what is pending first.
    auto* immediately = static_cast<CButton*>(view.GetDlgItem(MemoryView::kWriteImmediatelyId));
    CWnd* writeButton = view.GetDlgItem(MemoryView::kWriteDataId);
    EXPECT_EQ(immediately->GetCheck(), BST_CHECKED);
    EXPECT_FALSE(writeButton->IsWindowEnabled());
    view.SendMessage(WM_COMMAND, MAKEWPARAM(MemoryView::kWriteImmediatelyId, BN_CLICKED));
    EXPECT_FALSE(view.data().IsWriteImmediately());
    EXPECT_TRUE(writeButton->IsWindowEnabled());
    view.data().SetByte(0x10, 0x5A);
    EXPECT_TRUE(view.data().IsBytePending(0x10));
    view.SendMessage(WM_COMMAND, MAKEWPARAM(MemoryView::kWriteImmediatelyId, BN_CLICKED));
    EXPECT_TRUE(view.data().IsWriteImmediately());
    EXPECT_FALSE(writeButton->IsWindowEnabled());
    EXPECT_EQ(accessor->memory()[0x10], 0x5A);
    // The idle update keeps the check box and the box enabled, Write Data follows the mode.
    view.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(immediately->IsWindowEnabled());
    EXPECT_TRUE(view.GetDlgItem(MemoryView::kAddressBoxId)->IsWindowEnabled());
    EXPECT_TRUE(view.GetDlgItem(2013)->IsWindowEnabled());
    EXPECT_FALSE(writeButton->IsWindowEnabled());

    // The address box: in range the text joins the list once (not when an entry begins with
    // it); outside the range the editor goes to the nearer end and the list stays.
    MemoryPane::CTabComboBox& addresses = view.addressBox();
    const auto enter = [&](const char* text) {
        addresses.SetWindowText(text);
        view.goToTypedAddress();
    };
    enter("0x100");
    EXPECT_EQ(view.editor().verticalPosition(), 0x10);
    EXPECT_EQ(addresses.GetCount(), 1);
    enter("256");
    EXPECT_EQ(addresses.GetCount(), 2);
    enter("0x100");
    enter("0x10");
    EXPECT_EQ(addresses.GetCount(), 2);
    EXPECT_EQ(view.editor().verticalPosition(), 1);
    enter("0x9000");
    EXPECT_EQ(addresses.GetCount(), 2);
    const int atEnd = view.editor().verticalPosition();
    EXPECT_GT(atEnd, 1);
    enter("12ab");
    EXPECT_EQ(view.editor().verticalPosition(), atEnd);
    EXPECT_EQ(addresses.GetCount(), 2);

    host.DestroyWindow();
    accessor->Release();
}

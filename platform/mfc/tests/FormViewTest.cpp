// Form views in the sample MDI frame under Xvfb, driven by sent messages: a view made from its
// run-time class by the child frame's creation context shows its template's controls filled by
// the initial update and fills the frame; control notifications and commands reach its map;
// keys go through the frames' accelerators, then the dialog's navigation; templates that make
// no view. A screenshot of the frame with the form is kept under build/artifacts.
#include "sample/SampleFormView.h"
#include "ChildViewFixture.h"
#include "sample/SampleFrame.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

namespace {

using sample::SampleFormView;

// Form views whose templates make no view; they count their objects.
int liveBrokenViews = 0;

class MissingTemplateView : public CFormView
{
    DECLARE_DYNCREATE(MissingTemplateView)
public:
    MissingTemplateView() : CFormView(9999) { ++liveBrokenViews; }
    ~MissingTemplateView() override { --liveBrokenViews; }
};
IMPLEMENT_DYNCREATE(MissingTemplateView, CFormView)

class PopupTemplateView : public CFormView
{
    DECLARE_DYNCREATE(PopupTemplateView)
public:
    PopupTemplateView() : CFormView(IDD_SAMPLE_SETTINGS) { ++liveBrokenViews; }
    ~PopupTemplateView() override { --liveBrokenViews; }
};
IMPLEMENT_DYNCREATE(PopupTemplateView, CFormView)

class FormInMdiFrame : public ChildViewInMdiFrame<SampleFormView>
{
protected:
    FormInMdiFrame() : ChildViewInMdiFrame("Form") {}
    HWND item(int nID) const { return ::GetDlgItem(view->m_hWnd, nID); }
    CRect childClient() const
    {
        CRect rect;
        child->GetClientRect(&rect);
        return rect;
    }
    CRect viewRectInChild() const
    {
        CRect rect;
        view->GetWindowRect(&rect);
        child->ScreenToClient(&rect);
        return rect;
    }
};

TEST_F(FormInMdiFrame, MadeFromItsTemplateFilledByTheInitialUpdateAndFillingTheFrame)
{
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CFormView)));
    EXPECT_EQ(view->GetParent(), child);
    EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(view->GetParentFrame(), child);
    EXPECT_EQ(view->GetStyle() & (WS_CHILD | WS_VISIBLE | WS_BORDER), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    EXPECT_TRUE(view->GetExStyle() & WS_EX_CLIENTEDGE);  // the view's border is a client edge

    // The template's controls, written from the members once, without change notifications.
    ASSERT_TRUE(item(IDC_SAMPLE_FORM_PORT) && item(IDC_SAMPLE_FORM_VERBOSE) && item(IDC_SAMPLE_FORM_APPLY));
    EXPECT_EQ(view->initialUpdates, 1);
    CString text;
    view->GetDlgItemText(IDC_SAMPLE_FORM_PORT, text);
    EXPECT_STREQ(text, "COM3");
    EXPECT_EQ(::SendMessageA(item(IDC_SAMPLE_FORM_VERBOSE), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(view->portChanges, 0);

    // The scroll total is the template's size; the view fills the frame, also after a resize.
    CRect templateRect(0, 0, 180, 70);
    ::MapDialogRect(view->m_hWnd, &templateRect);
    EXPECT_EQ(view->GetTotalSize(), templateRect.Size());
    EXPECT_EQ(viewRectInChild(), childClient());
    child->SetWindowPos(nullptr, 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    child->RecalcLayout();
    EXPECT_EQ(viewRectInChild(), childClient());
    EXPECT_GT(childClient().Width(), 300);
}

TEST_F(FormInMdiFrame, NotificationsAndCommandsReachTheViewsMap)
{
    ::SetWindowTextA(item(IDC_SAMPLE_FORM_PORT), "COM7");
    EXPECT_EQ(view->portChanges, 1);
    ::SendMessageA(item(IDC_SAMPLE_FORM_VERBOSE), BM_CLICK, 0, 0);
    ::SendMessageA(item(IDC_SAMPLE_FORM_APPLY), BM_CLICK, 0, 0);
    EXPECT_EQ(view->applies, 1);
    EXPECT_STREQ(view->port, "COM7");
    EXPECT_EQ(view->verbose, 0);

    // A command to the main frame is routed through the active child to its form view.
    frame->SendMessage(WM_COMMAND, ID_SAMPLE_FORM_REFRESH);
    EXPECT_EQ(view->refreshes, 1);
}

TEST_F(FormInMdiFrame, KeysPassTheFramesAcceleratorsThenNavigateTheForm)
{
    // Activating the view gave the focus to the form's first control.
    ASSERT_EQ(::GetFocus(), item(IDC_SAMPLE_FORM_PORT));

    MSG tab{item(IDC_SAMPLE_FORM_PORT), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(view->PreTranslateMessage(&tab));
    EXPECT_EQ(::GetFocus(), item(IDC_SAMPLE_FORM_VERBOSE));

    // The child frame's accelerator takes F5 before the dialog does.
    ACCEL refresh{FVIRTKEY, VK_F5, ID_SAMPLE_FORM_REFRESH};
    child->m_hAccelTable = ::CreateAcceleratorTableA(&refresh, 1);
    ASSERT_NE(child->m_hAccelTable, nullptr);
    MSG f5{item(IDC_SAMPLE_FORM_VERBOSE), WM_KEYDOWN, VK_F5, 0, 0, {}};
    EXPECT_TRUE(view->PreTranslateMessage(&f5));
    EXPECT_EQ(view->refreshes, 1);
    ::DestroyAcceleratorTable(std::exchange(child->m_hAccelTable, nullptr));

    // Messages other than keys are not the form's.
    MSG click{item(IDC_SAMPLE_FORM_VERBOSE), WM_LBUTTONDOWN, 0, 0, 0, {}};
    EXPECT_FALSE(view->PreTranslateMessage(&click));
}

TEST_F(FormInMdiFrame, TemplatesThatMakeNoViewLeaveNoObject)
{
    for (CRuntimeClass* viewClass : {RUNTIME_CLASS(MissingTemplateView), RUNTIME_CLASS(PopupTemplateView)})
    {
        SCOPED_TRACE(viewClass->m_lpszClassName);
        CCreateContext context;
        context.m_pNewViewClass = viewClass;
        EXPECT_EQ(AfxCreateView(&context, child, AFX_IDW_PANE_FIRST + 1), nullptr);
        EXPECT_EQ(liveBrokenViews, 0);
    }
    EXPECT_EQ(child->GetActiveView(), view);
}

TEST_F(FormInMdiFrame, Screenshot)
{
    frame->MDIMaximize(child);
    frame->RecalcLayout();
    EXPECT_FALSE(kvtest::takeScreenshot(frame->m_hWnd, "mfc_form_view").empty());
}

} // namespace

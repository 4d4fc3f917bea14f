/*
 * Hosts an edit view in a frame, or an edit control in a dialog, and records what the view does.
 * The frame makes its view from the runtime class; find/replace notices and page headers are noted
 * before the base class handles them, and printing can go to a preset device context.
 */
#include "sample/EditorFrame.h"

namespace editor {

void EditorController::SECEditFindReplaceNotifyMsg(SECEditFindReplaceDlg* pDialog)
{
    notifications.push_back(pDialog->IsTerminating() ? "terminating" : static_cast<LPCSTR>(pDialog->GetFindString()));
    SECEditController::SECEditFindReplaceNotifyMsg(pDialog);
}

IMPLEMENT_DYNCREATE(EditorView, SECEditView)

BEGIN_MESSAGE_MAP(EditorView, SECEditView)
    ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

BOOL EditorView::OnPreparePrinting(CPrintInfo* pInfo)
{
    // A preview takes the base path even when a target is set.
    if (printTarget && !pInfo->m_bPreview)
    {
        pInfo->m_pPD->m_pd.hDC = printTarget;
        return TRUE;
    }
    return SECEditView::OnPreparePrinting(pInfo);
}

void EditorView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    SECEditView::OnEndPrinting(pDC, pInfo);
    // CPrintInfo's destructor deletes any DC still held here, so the borrowed one is detached
    // first.
    if (pInfo->m_pPD->m_pd.hDC == printTarget)
        pInfo->m_pPD->m_pd.hDC = nullptr;  // the test's
}

void EditorView::OnPrintHeader(CDC* pDC, CPrintInfo* pInfo, const CRect& rcHeader)
{
    headers.emplace_back(pInfo->m_nCurPage, rcHeader);
    SECEditView::OnPrintHeader(pDC, pInfo, rcHeader);
}

BOOL EditorFrame::CreateEditor(int width, int height)
{
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(EditorView);
    if (!Create(nullptr, "Editor", WS_OVERLAPPEDWINDOW, CRect(20, 20, 20 + width, 20 + height), nullptr, nullptr, 0,
                &context))
        return FALSE;
    // Makes the view active, which view() depends on because it returns the active view.
    InitialUpdateFrame(nullptr, TRUE);
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return TRUE;
}

BEGIN_MESSAGE_MAP(EditorForm, CDialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL EditorForm::CreateForm(CWnd* pParent)
{
    if (!Create(IDD_EDITOR_FORM, pParent))
        return FALSE;
    edit.GetEditModel()->SetReadOnly();
    return edit.AttachControl(this, IDC_EDITOR_PLACE, 512);
}

void EditorForm::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // WM_SIZE can arrive before CreateForm attaches the control, and minimising reports 0 by 0.
    if (edit.m_hWnd && cx > 0 && cy > 0)
        edit.MoveWindow(0, 0, cx, cy);
}

} // namespace editor

/*
 * Joins the edit kit's view to a framework document. The constructor attaches the document's own
 * model, the message map routes focus and print commands to this class, and the print header is
 * drawn from the document's path.
 */
#include "EditorView.h"

#include "EditorDocument.h"

namespace EditPanes {

BEGIN_MESSAGE_MAP(EditorView, SECEditView)
    ON_WM_SETFOCUS()
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

EditorView::EditorView(EditorDocument& document, Zfw::Mfc::Worksheet* frame) : DocumentView(document, frame)
{
    SetEditModel(&document.model());
}

EditorView::~EditorView() = default;

EditorDocument& EditorView::editorDocument() const
{
    // The static cast holds because the constructor accepts only an EditorDocument.
    return static_cast<EditorDocument&>(getDocument());
}

void EditorView::OnSetFocus(CWnd* pOldWnd)
{
    SECEditView::OnSetFocus(pOldWnd);
    if (m_pController)
        m_pController->MakeCaretVisible();
}

void EditorView::OnPrintHeader(CDC* pDC, CPrintInfo*, const CRect& rcHeader)
{
    const ztk::path& path = editorDocument().getPath();
    const CString text = path.empty() ? untitledText() : CString(path.c_str());
    const int lineHeight = m_nPrintLineHeight;
    // A header area too low for one line of text is left empty.
    if (rcHeader.Height() < lineHeight)
        return;
    CRect line(rcHeader.left, rcHeader.top, rcHeader.right, rcHeader.top + lineHeight);
    pDC->SetTextColor(RGB(0, 0, 0));
    // DT_NOPREFIX keeps an ampersand in a path from being taken as an underline mark, and
    // DT_PATH_ELLIPSIS shortens a path that is too wide.
    pDC->DrawText(text, -1, line, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOPREFIX);
    // The rule lies one and a half lines down: with top 0 and a line height of 40 it is at 60, and
    // is drawn only if the header reaches that far.
    const int rule = rcHeader.top + lineHeight * 3 / 2;
    if (rcHeader.bottom >= rule) {
        pDC->MoveTo(rcHeader.left, rule);
        pDC->LineTo(rcHeader.right, rule);
    }
}

} // namespace EditPanes

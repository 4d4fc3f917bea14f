// The editor window of a text document: the edit kit's view over the document's model, bound
// to the document and its frame, the status-bar items' handler (which does nothing), with the
// path in the print header and the print commands.
#pragma once

#include <afxwin.h>

#include <secedit.h>

#include "Zfw/Mfc/DocumentView.h"
#include "Zfw/Mfc/StatusBarItem.h"

namespace EditPanes {

class EditorDocument;

class EditorView : public SECEditView, public Zfw::Mfc::DocumentView, public Zfw::Mfc::StatusBarItem::IHandler {
public:
    EditorView(EditorDocument& document, Zfw::Mfc::Worksheet* frame);
    ~EditorView() override;

    EditorDocument& editorDocument() const;

    void onUpdate(unsigned long, ztk::ref_obj*) override {}

    void update(CCmdUI*, Zfw::Mfc::StatusBarItem*) override {}
    void draw(LPDRAWITEMSTRUCT, Zfw::Mfc::StatusBarItem*) override {}
    void leftButtonDown(Zfw::Mfc::StatusBarItem*) override {}
    void rightButtonDown(Zfw::Mfc::StatusBarItem*) override {}
    void leftDoubleClick(Zfw::Mfc::StatusBarItem*) override {}
    void rightDoubleClick(Zfw::Mfc::StatusBarItem*) override {}

    // The document's path, or the untitled text, on the first line; a rule below it.
    void OnPrintHeader(CDC* pDC, CPrintInfo* pInfo, const CRect& rcHeader) override;

protected:
    // The print header's text for a document without a path.
    virtual CString untitledText() const = 0;

    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnFilePrint() { CView::OnFilePrint(); }
    afx_msg void OnFilePrintPreview() { CView::OnFilePrintPreview(); }
    DECLARE_MESSAGE_MAP()
};

} // namespace EditPanes

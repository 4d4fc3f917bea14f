// The edit kit's small editor: a frame with an edit view whose controller notes the find/replace
// notifications it gets, and a form with the edit control on its item 202 (as the dump view has).
#pragma once

#include <secedit.h>

#include <string>
#include <vector>

namespace editor {

class EditorController : public SECEditController
{
public:
    std::vector<std::string> notifications;  // the find string, "terminating" when closing

    void SECEditFindReplaceNotifyMsg(SECEditFindReplaceDlg* pDialog) override;
};

// Prints through the layer's print commands; into a metafile of the test's when one is given.
class EditorView : public SECEditView
{
    DECLARE_DYNCREATE(EditorView)
public:
    EditorController* controller() const { return static_cast<EditorController*>(GetSECEditController()); }

    HDC printTarget = nullptr;
    std::vector<std::pair<UINT, CRect>> headers;  // page, header rectangle

    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrintHeader(CDC* pDC, CPrintInfo* pInfo, const CRect& rcHeader) override;

protected:
    SECEditController* CreateController() override { return new EditorController; }
    DECLARE_MESSAGE_MAP()
};

class EditorFrame : public CFrameWnd
{
public:
    // The frame with its view, shown.
    BOOL CreateEditor(int width = 640, int height = 420);
    EditorView* view() const { return static_cast<EditorView*>(GetActiveView()); }
};

enum : UINT
{
    IDD_EDITOR_FORM = 300,
    IDC_EDITOR_PLACE = 202,
};

// A form whose edit control fills it, read-only, as the dump view's.
class EditorForm : public CDialog
{
public:
    EditorForm() : CDialog(IDD_EDITOR_FORM) {}
    BOOL CreateForm(CWnd* pParent);
    SECEditCtrl edit;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

} // namespace editor

// The form view of a register document frame (form 6008): the "Search:" and "Filter:" boxes
// above the document's register grid. Typing searches or filters once the user has paused for
// half a second; Ctrl+C, Ctrl+V and Ctrl+X go to the box that has the focus. The view owns the
// control.
#pragma once

#include <afxwin.h>
#include <afxext.h>

#include "DocumentRegistersCtrl.h"
#include "RegisterSheet.h"

#include <memory>

namespace RegisterDocument {

class RegistersCtrlView : public CFormView {
    DECLARE_DYNCREATE(RegistersCtrlView)
public:
    static constexpr UINT_PTR kSearchTimer = 321;
    static constexpr UINT_PTR kFilterTimer = 322;
    static constexpr UINT kDelay = 500;

    // MFC's dynamic creation: no control.
    RegistersCtrlView();
    // The view of a document's own frame.
    explicit RegistersCtrlView(RegisterSheet& document);
    // The view of a selection frame: the document gets copies of the headers and registers.
    RegistersCtrlView(RegisterSheet& document, const RegisterSheet::Headers& headers,
                      const KavrelCtrls::RegisterEntryCollection& registers);
    ~RegistersCtrlView() override;

    // The wrapper's creation hook: the form (id 6008) in the parent, the grid inside it.
    bool createView(CWnd* parent);
    // The view's window exists.
    bool isCreated() const { return m_hWnd && ::IsWindow(m_hWnd); }

    RegistersCtrl* control() const { return m_control.get(); }

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnInitialUpdate() override;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    // Deletes the control; the wrapper deletes the view.
    void PostNcDestroy() override;
    void OnDraw(CDC*) override {}

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSearchChanged();
    afx_msg void OnFilterChanged();
    afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    afx_msg void OnExportDocument();
    afx_msg void OnUpdateExportDocument(CCmdUI* command);
    DECLARE_MESSAGE_MAP()

private:
    void layout();
    void copyFonts();
    ztk::string boxText(CEdit& box) const;

    std::unique_ptr<RegistersCtrl> m_control;
    CFont m_editFont;
    CFont m_labelFont;
    CEdit m_filterBox;
    CEdit m_searchBox;
};

} // namespace RegisterDocument

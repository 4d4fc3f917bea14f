// The form view of a listing worksheet: category and register search and filter boxes with their
// italic prompt words, "Expanded Categories Only", and the listing control's grid below them.
// What the user types is applied half a second after the last keystroke.
#pragma once

#include <afxwin.h>
#include <afxext.h>

#include "RegistersCtrl.h"
#include "SearchBoxes.h"

#include <memory>

namespace RegisterTable {

class RegistersCtrlView : public CFormView {
    DECLARE_DYNCREATE(RegistersCtrlView)
public:
    // For the framework's dynamic creation: no control.
    RegistersCtrlView();
    explicit RegistersCtrlView(IKV_ElectronicComponentPtr component);
    // A listing opened from a selection.
    RegistersCtrlView(IKV_ElectronicComponentPtr component, const KavrelCtrls::RegistersCtrl::Headers& headers,
                      const KavrelCtrls::RegisterEntryCollection& collection);
    ~RegistersCtrlView() override;

    // Creates the form from its template as a child of the parent (id 18001), the grid inside
    // it, and runs the initial update.
    bool createView(CWnd* parent);
    virtual bool isWindowCreated() const { return ::IsWindow(m_hWnd) != FALSE; }

    RegistersCtrl* getControl() const { return m_control.get(); }
    const SearchBoxes& searchBoxes() const { return m_boxes; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC*) override {}
    // The wrapper owns the view.
    void PostNcDestroy() override {}

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnDestroy();
    afx_msg void OnExpandedOnlyClicked();
    afx_msg void OnBoxChanged(UINT id);
    afx_msg void OnBoxFocus(UINT id);
    afx_msg void OnBoxKillFocus(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    CEdit& editOf(SearchBox box);
    static bool boxOfControl(UINT id, SearchBox& box);
    // Puts the prompt word and the prompt font into the box (a programmatic change).
    void showPrompt(SearchBox box);
    void readTexts();
    void apply(const SearchPlan& plan);
    bool expandedOnly() const;
    void layout(int cx, int cy);

    CEdit m_registersFilter;
    CEdit m_registersSearch;
    CEdit m_categoriesFilter;
    CEdit m_categoriesSearch;
    CButton m_expandedOnly;
    std::unique_ptr<RegistersCtrl> m_control;
    CFont m_textFont;
    CFont m_promptFont;
    CFont m_labelFont;
    SearchBoxes m_boxes;
};

} // namespace RegisterTable

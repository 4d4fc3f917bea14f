// The options of one Dump View: which dump dispatchers it listens to (list 205) and which
// directions it shows (list 208, rows coloured while checked). It only collects the choice.
#pragma once

#include <afxwin.h>

#include "ListCtrlStyled.h"

#include <vector>

#include "ztk/string.h"

namespace Dump {

class DumpView;

class KavrelDumpOptionDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 203;
    static constexpr UINT kDispatcherListId = 205;
    static constexpr UINT kFilterListId = 208;

    struct FilterRow {
        const char* text;
        COLORREF colour;
    };
    static const FilterRow kFilterRows[3];

    KavrelDumpOptionDlg();

    void setView(DumpView* view) { m_view = view; }
    // After IDOK: the display names of the checked dispatchers and the checked filter texts.
    const std::vector<ztk::string>& chosenDispatchers() const { return m_chosenDispatchers; }
    const std::vector<ztk::string>& chosenFilters() const { return m_chosenFilters; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnFilterChanged(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void fillDispatchers();
    void fillFilters();
    void layout(int width, int height);
    static void checkRowStartingWith(CListCtrlStyled& list, const char* text);
    static std::vector<ztk::string> checkedTexts(const CListCtrlStyled& list);

    CListCtrlStyled m_dispatcherList;
    CListCtrlStyled m_filterList;
    DumpView* m_view = nullptr;
    std::vector<ztk::string> m_chosenDispatchers;
    std::vector<ztk::string> m_chosenFilters;
};

} // namespace Dump

// The MFC layer's sample window: one control of each kind, a list row coloured through
// reflected custom draw, a button whose click the control itself sees first, and a context menu.
#pragma once

#include <afxcmn.h>

#include <string>
#include <vector>

namespace sample {

enum ControlId : UINT
{
    IdButton = 1001,
    IdEdit,
    IdCombo,
    IdComboEx,
    IdList,
    IdCheckList,
    IdListView,
    IdTree,
    IdRichEdit,
    IdSlider,
    IdProgress,
    IdSpin,
    IdStatic,
    IdMenuRead = 2001,
    IdMenuWrite,
};

// A button that notes its own (reflected) clicks and lets the parent see them too.
class ClickButton : public CButton
{
public:
    int reflectedClicks = 0;

protected:
    afx_msg BOOL OnReflectedClick();
    DECLARE_MESSAGE_MAP()
};

// A report list whose second row is drawn on red through reflected NM_CUSTOMDRAW.
class ColouredList : public CListCtrl
{
public:
    int customDrawRows = 0;

protected:
    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class SampleWnd : public CWnd
{
public:
    BOOL CreateSample();

    std::vector<std::string> events;
    UINT chosenCommand = 0;

    ClickButton button;
    CEdit edit;
    CComboBox combo;
    CComboBoxEx comboEx;
    CListBox list;
    CCheckListBox checkList;
    ColouredList listView;
    CTreeCtrl tree;
    CRichEditCtrl richEdit;
    CSliderCtrl slider;
    CProgressCtrl progress;
    CSpinButtonCtrl spin;
    CStatic picture;
    CToolTipCtrl tips;
    CBitmap pictureBitmap;
    CFont font;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpCreateStruct);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnButton();
    afx_msg void OnComboChange();
    afx_msg void OnCheckChange();
    DECLARE_MESSAGE_MAP()

private:
    void fillControls();
};

} // namespace sample

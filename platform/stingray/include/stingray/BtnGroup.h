#pragma once

#include <stingray/CustomToolBar.h>

#include <vector>

// The toolbar of one button group on the customisation sheet's commands page. Its buttons are
// copied, never moved: one dragged onto a frame's toolbar adds a button there, one dropped
// anywhere else stays.
class SEC_API SECCustomizeToolBar : public SECCustomToolBar
{
    DECLARE_DYNCREATE(SECCustomizeToolBar)
public:
    int GetStdBtnHeight() const override;
    BOOL DropButton(CRect& dropRect, SECStdBtn* pDragBtn, BOOL bAdd) override;

    enum : int
    {
        extraBtnHeight = 7,  // over the base toolbar's standard button height
    };
};

// A named group of commands on the commands page, shown as its own toolbar.
class SEC_API SECBtnGroup
{
public:
    SECBtnGroup(LPCSTR lpszTitle, const std::vector<UINT>& ids);
    virtual ~SECBtnGroup();
    SECBtnGroup(const SECBtnGroup&) = delete;
    SECBtnGroup& operator=(const SECBtnGroup&) = delete;

    // Makes the group's toolbar as a child of parent, bound to the manager (which does not list
    // it among the frame's toolbars), with the group's buttons.
    virtual BOOL CreateToolBar(CWnd* pParentWnd, UINT nID, SECToolBarManager* pManager);
    // Places the toolbar in the rectangle (parent client), its buttons wrapped into rows.
    virtual void SizeToolBar(const CRect& rect);
    // In configuration mode a press on a button drags it.
    virtual void EnableConfigMode(BOOL bEnable);

    const CString& GetTitle() const { return m_strTitle; }
    const std::vector<UINT>& GetIDs() const { return m_ids; }
    SECCustomToolBar* GetToolBar() const { return m_pToolBar; }

protected:
    // The toolbar object to make (a SECCustomizeToolBar).
    virtual SECCustomToolBar* NewToolBar();
    // The toolbar's window styles: child, visible, on top, with the manager's tooltips, fly-by
    // and cool look.
    virtual DWORD GetToolBarStyle(const SECToolBarManager& manager) const;
    virtual DWORD GetToolBarExStyle(const SECToolBarManager& manager) const;

    CString m_strTitle;
    std::vector<UINT> m_ids;
    SECCustomToolBar* m_pToolBar;  // owned
};

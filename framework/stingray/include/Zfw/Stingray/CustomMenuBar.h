#pragma once

#include <stingray.h>

#include "Zfw/Stingray/ZfwStingrayExport.h"

namespace Zfw {
namespace Stingray {

class CustomMenuBar;

// The minimise, restore and close parts of a maximised MDI child, drawn from the child's style
// and its system menu.
class ZFWSTINGRAY_API CustomCaptionBtn : public SECBtnCaption {
public:
    void DrawFace(CDC& dc) override;

    // The DFCS_* state of each part (0 minimise, 1 restore, 2 close).
    UINT partState(int part) const;
};

// The framework's menu bar: the kit's menu bar with a maximised MDI child's icon first and its
// caption buttons last. No button can be dragged; the caption buttons stay out of the stored
// layout; changes are reported on the post office's bars channel.
class ZFWSTINGRAY_API CustomMenuBar : public SECMenuBar {
    DECLARE_DYNCREATE(CustomMenuBar)
public:
    static constexpr UINT kCaptionId = 0x80000000;
    static constexpr UINT kCaptionStyle = 0x30000000;

    CustomMenuBar();
    ~CustomMenuBar() override;

    BOOL SetButtons(const UINT* ids, int count) override;
    void SetBarInfoEx(SECControlBarInfo* info, CFrameWnd* frame) override;
    void GetBarInfoEx(SECControlBarInfo* info) override;
    void ResetMenus(BOOL noLayout = FALSE) override;
    void RemoveBtns() override;
    // Clears the kit's own flag (this bar draws the child's buttons itself) and asks again.
    void EnableBitFlag(DWORD flag);
    int OnZoomChange(int flag) override;
    BOOL MenuMouseEvent(MSG* msg) override;
    void LayoutButtons() override;

    // The child whose buttons the bar shows, or null.
    CMDIChildWnd* getCaptionChild() const { return activeChild(); }
    CustomCaptionBtn& getCaptionButtons() { return captionButtons; }
    SECCapMenuBtn& getSystemMenuButton() { return systemMenuButton; }

protected:
    void AddCaptionBtns();
    void RemoveCapBtns(int& removedLast, int& removedFirst);
    void ReAddCapBtns(int last, int first);

    afx_msg void OnWindowPosChanged(WINDOWPOS* position);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void takeOut(int index);
    void prepare(SECStdBtn& button);

    CustomCaptionBtn captionButtons;
    SECCapMenuBtn systemMenuButton;
    HICON lastIcon;
    DWORD buttonDownTime;
};

} // namespace Stingray
} // namespace Zfw

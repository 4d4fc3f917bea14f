#pragma once

#include <stingray.h>

#include "Zfw/Mfc/ControlBar.h"
#include "Zfw/Stingray/ZfwStingrayExport.h"

namespace Zfw {
namespace Stingray {

// The docking-kit window behind a framework bar: forwards its window events to the owner,
// reports itself as the main frame's active bar and offers the commands Hide and Docking.
class ZFWSTINGRAY_API ControlBarImpl : public SECControlBar, public Mfc::BaseControlBar::Proxy {
public:
    static const UINT MID_CONTROLBAR_ACTIVATE;
    static const UINT MID_HIDE;
    static const UINT MID_DOCKING;

    explicit ControlBarImpl(Mfc::BaseControlBar* owner);
    ~ControlBarImpl() override;

    static UINT getUniqueBarID(CFrameWnd* frame, UINT start);

    bool isPinned() override { return false; }
    bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void setVisible(bool visible) override;
    void showBar(bool show) override;
    void setActive(bool active) override;
    CControlBar* getControlBar() override { return this; }
    CRect getInsideRect() override;
    bool isWindowVisible() override;
    bool destroyWindow() override;
    bool create(CWnd* parent, LPCSTR title, DWORD style, DWORD exStyle, UINT id, CCreateContext* context,
                const CRect& rect) override;
    void enableDocking(DWORD alignment) override;
    void invalidateRect(const RECT* rect, BOOL erase) override;
    void invalidate(bool erase) override;
    void updateWindow() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    // The window goes with its frame; the object with its last counted reference.
    void PostNcDestroy() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    afx_msg int OnCreate(LPCREATESTRUCT createStruct);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    afx_msg LRESULT OnControlBarActivate(WPARAM wParam, LPARAM lParam);
    afx_msg void OnHide();
    afx_msg void OnUpdateHide(CCmdUI* cmdUI);
    afx_msg void OnDocking();
    afx_msg void OnUpdateDocking(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()

    bool applyVisibility(bool visible);

    Mfc::BaseControlBar* owner;
    CWnd* parent;
};

// A framework bar with a pin button in its gripper (extended style 0x40000): a pinned bar stays
// when the framework hides bars.
class ZFWSTINGRAY_API PinnedControlbarImpl : public ControlBarImpl {
public:
    static const DWORD PIN_BUTTON = 0x40000;

    explicit PinnedControlbarImpl(Mfc::BaseControlBar* owner);

    bool isPinned() override { return pinned; }
    void setVisible(bool visible) override;
    void showBar(bool show) override;
    bool create(CWnd* parent, LPCSTR title, DWORD style, DWORD exStyle, UINT id, CCreateContext* context,
                const CRect& rect) override;

    void GetBarInfo(CControlBarInfo* info) override;
    // Through applyBarInfo, so a restored layout brings the pin back.
    void SetBarInfo(CControlBarInfo* info, CFrameWnd* frame) override;
    void DrawGripper(CDC* dc, CRect& rect) override;
    virtual void applyBarInfo(SECControlBarInfo* info, CFrameWnd* frame);
    virtual void onPinToggled();
    virtual void drawPinButton(CDC* dc, CRect& gripper, bool vertical);
    virtual void drawPinPressed(CDC* dc);
    virtual void drawPinReleased(CDC* dc);

    const CRect& getPinRect() const { return pinRect; }
    bool hasPin() const { return hasPinButton; }

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void drawPin(CDC* dc, bool pressed);

    CRect pinRect;
    bool hasPinButton;
    bool pinned;
    bool shown;
};

} // namespace Stingray
} // namespace Zfw

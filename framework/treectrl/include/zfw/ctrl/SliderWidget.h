#pragma once

#include "zfw/ctrl/CellInterfaces.h"
#include "zfw/ctrl/LevelBar.h"

namespace Zfw::Ctrl {

class slider;

// The child window of an active slider: paints it and hands it the window's input. It goes
// with its window.
class ZFW_TREECTRL_API ActiveControlWnd : public CWnd {
public:
    explicit ActiveControlWnd(slider* owner) : m_slider(owner) {}
    // Set to true when the object frees itself (a creation that fails after its first message).
    void reportFreeing(bool* freed) { m_freed = freed; }

protected:
    void PostNcDestroy() override;

    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    slider* m_slider;
    bool* m_freed = nullptr;
};

// A cell widget: a level bar that can be activated as a small child window taking the mouse.
class ZFW_TREECTRL_API slider : public ICellHandler {
public:
    static constexpr COLORREF activeColor = 0x64FF64;
    static constexpr COLORREF inactiveColor = 0xFF6464;

    slider() = default;
    ~slider() override;

    void drawCell(CDC* dc, CRect* cell, CSize* offset) override;
    unsigned long getMinCellHeightLines() override { return 2; }
    unsigned long getMinCellWidthPixels() override { return 50; }
    void onSetFocus() override { m_focused = true; }
    void onKillFocus() override { m_focused = false; }
    void onMouseEnter() override {}
    void onMouseLeave() override {}
    bool onMouseMove(UINT, CPoint) override { return false; }
    bool onMouseWheel(UINT, short, CPoint) override { return false; }
    bool onMouseClicked(ENUMButton) override { return false; }
    bool onMouseDoubleClicked(ENUMButton) override { return false; }
    bool onKeyDown(UINT, UINT, UINT) override { return false; }

    // Activating shows the slider as a visible child of parent over the cell and captures the
    // mouse there; deactivating destroys that window.
    virtual void setActive(bool active, CWnd* parent, CRect* cell);
    // The active window, or null while inactive.
    virtual CWnd* getWnd();
    virtual void getCapture() {}
    virtual void releaseCapture() {}
    virtual void setRange(long minimum, long maximum) { m_bar.setRange(minimum, maximum); }
    virtual void setPos(unsigned long position) { m_bar.setPos(static_cast<long>(position)); }
    virtual void setOrientation(bool horizontal) { m_bar.setOrientation(horizontal); }
    virtual void setScale(bool scale) { m_bar.setScale(scale); }

    bool isActive() const { return m_active; }
    bool isFocused() const { return m_focused; }
    const LevelBar& bar() const { return m_bar; }
    CRect lastCell() const { return m_lastCell; }

private:
    friend class ActiveControlWnd;
    void paintFromWindow(CDC* dc, const CRect& client);
    void forgetWindow();

    LevelBar m_bar;
    ActiveControlWnd* m_window = nullptr;
    bool m_active = false;
    bool m_drawingFromWindow = false;
    bool m_focused = false;
    CRect m_lastCell{0, 0, 0, 0};
    CPoint m_lastOffset{0, 0};
};

} // namespace Zfw::Ctrl

// One row of a progress list: the background, a green bar for the progress, a stop icon at
// the left edge (a click on it cancels) and the text. Highlighted under the mouse, in the menu
// colours once it left.
#pragma once

#include <afxwin.h>

class TaskProgressCtrl : public CWnd {
public:
    static constexpr UINT kControlId = 1400;
    static constexpr int kIconId = 133;  // IDI_TRANSACTION_STOP
    static constexpr int kTextLeft = 25;

    TaskProgressCtrl() = default;

    // A child window of the parent with an empty rectangle, not shown yet.
    BOOL create(CWnd* parent);

    void setText(const CString& value) { text = value; }
    void setProgress(double value) { progress = value; }
    void setBackground(COLORREF colour) { background = colour; }
    COLORREF getBackground() const { return background; }

    // The box of the stop icon, client coordinates.
    static CRect iconBox(const CRect& client);

    virtual void onCancel();
    // The text's font: the parent's WM_GETFONT here.
    virtual HFONT getFont();

protected:
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void paint(CDC& dc, COLORREF textColour, bool useTextColour);

    CString text;
    double progress = 0;
    COLORREF background = RGB(255, 255, 255);
    bool hover = false;
};

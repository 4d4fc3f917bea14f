#pragma once

#include <stingray/PaintBuffer.h>
#include <stingray/SecApi.h>

class SECControlBarInfo;

// Extended styles of the kit's bars (m_dwExStyle).
#define SECBAR_EX_BORDERS      0x0010L  // a 3-D edge around the bar
#define SECBAR_EX_GRIPPER      0x0100L  // a gripper while docked: drag it to move the bar
#define SECBAR_EX_STRETCH      0x0200L  // shares the length of its dock row with its neighbours
#define SECBAR_EX_CLOSEBUTTON  0x0400L  // a close button in the gripper
#define SECBAR_EX_EXPANDBUTTON 0x0800L  // an expand button in the gripper
#define SECBAR_EX_STANDARD     0x0F10L

// The kit's docking bar: a resizable pane with a gripper (close and expand buttons in it)
// that docks on any side of its frame or floats; a double click toggles between the two.
// It hosts one child (a view made from the creation context, or a window the owner adds),
// sized to GetInsideRect.
class SEC_API SECControlBar : public CControlBar
{
    DECLARE_DYNAMIC(SECControlBar)
public:
    SECControlBar();
    ~SECControlBar() override;

    // With a rectangle: its size is the bar's first docked and floating size.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, UINT nID, DWORD dwStyle, DWORD dwExStyle,
                        const RECT& rect, CWnd* pParentWnd, CCreateContext* pContext = nullptr);
    virtual BOOL Create(CWnd* pParentWnd, LPCSTR lpszWindowName, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_LEFT,
                        DWORD dwExStyle = SECBAR_EX_STANDARD, UINT nID = AFX_IDW_CONTROLBAR_FIRST + 0x80,
                        CCreateContext* pContext = nullptr);

    void EnableDocking(DWORD dwDockStyle) { CControlBar::EnableDocking(dwDockStyle); }
    // The client part inside the borders and the gripper.
    virtual void GetInsideRect(CRect& rectInside) const;
    DWORD GetExBarStyle() const { return m_dwExStyle; }
    void SetExBarStyle(DWORD dwExStyle, BOOL bUpdate = TRUE);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    float rowShare() const override;
    void DoPaint(CDC* pDC) override;
    // Draws the gripper strip rect: its buttons, then two raised lines along the rest.
    virtual void DrawGripper(CDC* pDC, CRect& rect);

    void GetBarInfo(CControlBarInfo* pInfo) override;
    void SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd) override;

    // An id from nStart on that no bar or child of the frame uses.
    static UINT GetUniqueBarID(CFrameWnd* pFrame, UINT nStart = AFX_IDW_CONTROLBAR_FIRST + 0x80);

    // Gripper metrics: the strip's width, the buttons' inset from its edges and their size.
    enum GripperMetrics : int
    {
        gripperSize = 14,
        gripperInset = 2,
        buttonInset = 2,
        buttonSize = 10,
    };

    enum GripperPart { partNone, partGripper, partClose, partExpand };
    // Where point (client) falls in the gripper; the rectangle of a part (client, empty without it).
    GripperPart gripperHit(CPoint point) const;
    CRect gripperPartRect(GripperPart part) const;
    BOOL IsExpanded() const { return m_bExpanded; }

    DWORD m_dwExStyle;
    CSize m_szDockHorz;  // docked at the top or bottom: length, thickness
    CSize m_szDockVert;  // docked at the left or right: thickness, length
    CSize m_szFloat;
    float m_fPctWidth;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    // Double-buffered: the face, then DoPaint, copied to the screen in one step.
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

    virtual BOOL hasGripper() const;
    // The client inside the borders: where the gripper and the hosted child go.
    CRect borderedRect() const;
    BOOL dockedHorizontally() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }
    // Fits the hosted child (toolbars: their buttons) to the inside.
    virtual void placeChild();
    BOOL m_bExpanded;
    SECPaintBuffer m_paintBuffer;
};

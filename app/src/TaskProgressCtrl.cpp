/*
 * Draws one row of a progress list and turns a click on its icon into onCancel. The drawing itself
 * is in paint, which OnPaint, OnMouseMove and OnMouseLeave call with their own device context and
 * text colour. The two mouse handlers also overwrite background, the member that paint fills with,
 * so later repaints keep the colour of the last mouse event until setBackground is called again.
 * Derived rows change the behaviour through onCancel and getFont.
 */
#include "TaskProgressCtrl.h"

#include "ShellServices.h"

namespace {

constexpr COLORREF kProgressColour = RGB(0, 255, 0);
constexpr COLORREF kIconOutline = RGB(0x80, 0x80, 0xFF);
constexpr DWORD kLeaveHoverMs = 50;

HICON stopIcon()
{
    // LR_SHARED leaves the icon with the system, so paint can ask for it at each drawing and must
    // not destroy it.
    return static_cast<HICON>(LoadImageA(ShellServices::resourceInstance(), MAKEINTRESOURCEA(TaskProgressCtrl::kIconId),
                                         IMAGE_ICON, 16, 16, LR_SHARED));
}

} // namespace

BEGIN_MESSAGE_MAP(TaskProgressCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL TaskProgressCtrl::create(CWnd* parent)
{
    static const LPCSTR className = AfxRegisterWndClass(CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    return Create(className, "", WS_CHILD, CRect(0, 0, 0, 0), parent, kControlId);
}

CRect TaskProgressCtrl::iconBox(const CRect& client)
{
    // A client at 0,0 gives the box 1,1 to 17,17: the 16 pixel icon, one pixel in from the corner
    // and clear of the text, which starts at 25.
    return CRect(client.left + 1, client.top + 1, client.left + 17, client.top + 17);
}

void TaskProgressCtrl::onCancel() {}

HFONT TaskProgressCtrl::getFont()
{
    CWnd* parent = GetParent();
    // The answer is null when the parent has no font set; paint then keeps the font already in the
    // device context.
    return parent ? reinterpret_cast<HFONT>(parent->SendMessage(WM_GETFONT)) : nullptr;
}

void TaskProgressCtrl::paint(CDC& dc, COLORREF textColour, bool useTextColour)
{
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, background);
    CRect bar = client;
    // The progress is a fraction of the width: 0.25 in a client 200 pixels wide gives a bar of 50
    // pixels.
    bar.right = client.left + static_cast<int>(client.Width() * progress);
    if (bar.right > bar.left)
        dc.FillSolidRect(&bar, kProgressColour);

    const CRect box = iconBox(client);
    // The position is asked from the system because WM_PAINT and WM_MOUSELEAVE, which also lead
    // here, carry none.
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    if (box.PtInRect(cursor)) {
        HPEN pen = ::CreatePen(PS_SOLID, 1, kIconOutline);
        HGDIOBJ oldPen = ::SelectObject(dc.m_hDC, pen);
        // The null brush leaves the inside unfilled, so the bar stays visible within the outline.
        // The old pen goes back before the deletion, as a pen must not be deleted while selected.
        HGDIOBJ oldBrush = ::SelectObject(dc.m_hDC, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(dc.m_hDC, box.left, box.top, box.right, box.bottom);
        ::SelectObject(dc.m_hDC, oldBrush);
        ::SelectObject(dc.m_hDC, oldPen);
        ::DeleteObject(pen);
    }
    if (HICON icon = stopIcon())
        ::DrawStateA(dc.m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, box.left, box.top, box.Width(),
                     box.Height(), DST_ICON);

    CRect textBox(kTextLeft, client.top, client.right, client.bottom);
    HGDIOBJ oldFont = nullptr;
    if (HFONT font = getFont())
        oldFont = ::SelectObject(dc.m_hDC, font);
    // Transparent mode keeps the bar visible between the letters.
    const int oldMode = ::SetBkMode(dc.m_hDC, TRANSPARENT);
    COLORREF oldColour = 0;
    if (useTextColour)
        oldColour = ::SetTextColor(dc.m_hDC, textColour);
    ::DrawTextA(dc.m_hDC, text, -1, &textBox, DT_END_ELLIPSIS);
    if (useTextColour)
        ::SetTextColor(dc.m_hDC, oldColour);
    ::SetBkMode(dc.m_hDC, oldMode);
    if (oldFont)
        ::SelectObject(dc.m_hDC, oldFont);
}

void TaskProgressCtrl::OnPaint()
{
    CPaintDC dc(this);
    paint(dc, 0, false);
}

void TaskProgressCtrl::OnMouseMove(UINT, CPoint)
{
    background = ::GetSysColor(COLOR_HIGHLIGHT);
    {
        CWindowDC dc(this);
        paint(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT), true);
    }
    // Windows ends the tracking once it has sent WM_MOUSELEAVE. The flag asks for it once per
    // visit, and OnMouseLeave clears it so that the next visit asks again.
    if (!hover) {
        hover = true;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, kLeaveHoverMs};
        ::TrackMouseEvent(&track);
    }
}

void TaskProgressCtrl::OnMouseLeave()
{
    hover = false;
    background = ::GetSysColor(COLOR_MENU);
    CClientDC dc(this);
    paint(dc, ::GetSysColor(COLOR_MENUTEXT), true);
}

void TaskProgressCtrl::OnLButtonDown(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // PtInRect leaves out the right and bottom edges: with the client at 0,0 a click at x 16 still
    // hits, one at 17 does not.
    if (iconBox(client).PtInRect(point))
        onCancel();
}

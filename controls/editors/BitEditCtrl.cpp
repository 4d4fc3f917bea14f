/*
 * Keeps a number in step with a text edit in both directions: a click flips one bit and offers the
 * new value to the buddy, while a change message makes the strip parse the owner's text again. Hit
 * testing and painting share the same cell arithmetic, so both must change together. The strip
 * does not close itself; its destroy message goes to the owner's finish, which takes down both
 * windows.
 */
#include "editors/BitEditCtrl.h"

#include "Messages.h"
#include "editors/Buddy.h"
#include "editors/InlineBitField.h"

namespace KavrelCtrls {

BEGIN_MESSAGE_MAP(CBitEditCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CBitEditCtrl::CBitEditCtrl() = default;
CBitEditCtrl::~CBitEditCtrl() = default;

BOOL CBitEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    LPCSTR className = AfxRegisterWndClass(CS_PARENTDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    return CWnd::Create(className, nullptr, style, rect, parent, id);
}

void CBitEditCtrl::setBuddy(Buddy* buddy, unsigned long userData)
{
    m_buddy = buddy;
    m_userData = userData;
}

BOOL CBitEditCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The test against zero keeps an unset message id from matching WM_NULL.
    if (message != 0 && message == MID_INLINEBITFIELD_DESTROY) {
        if (m_owner)
            m_owner->finish();
        if (result)
            *result = 0;
        // Finish may have destroyed this window, so the message does not go on to the base class.
        return TRUE;
    }
    if (message != 0 && message == MID_EDITVALUE_CHANGE && m_owner) {
        m_value = bitFieldValueOf(m_owner->editText());
        Invalidate();
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

void CBitEditCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    // A click beyond the cells (only a posted one can be) toggles nothing.
    if (point.x >= 0 && point.x < m_cellWidth * m_bitCount) {
        // With 15-pixel cells and 8 bits, x = 50 is cell 3, which shows bit 4, so the value
        // changes by 0x10 and pixels 45 to 60 are repainted.
        int cell = point.x / m_cellWidth;
        unsigned long old = m_value;
        m_value ^= 1ul << bitOfCell(cell);
        if (!m_buddy || m_buddy->onValueChanged(m_value, m_userData)) {
            CRect changed(cell * m_cellWidth, 0, (cell + 1) * m_cellWidth, m_drawingHeight);
            InvalidateRect(&changed);
        } else {
            // Nothing is repainted after a refusal, because the screen still shows the old value.
            m_value = old;
        }
    }
    CWnd::OnLButtonUp(flags, point);
}

void CBitEditCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_background);
    dc.FillSolidRect(CRect(0, 0, client.Width(), 15), RGB(0xFF, 0xFF, 0xFF));
    CFont font;
    font.CreatePointFont(67, "DEFAULT");
    // A height of 40 gives a width of 2; below 15 the width is 0, which GDI draws as one pixel.
    CPen pen(PS_SOLID, static_cast<int>(m_drawingHeight * 0.07), m_setBitColor);
    CBrush brush(m_background);
    CFont* oldFont = dc.SelectObject(&font);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    for (int cell = 0; cell < m_bitCount; ++cell)
        paintCell(dc, cell);
    // The old objects go back before the local font, pen and brush are deleted, since a GDI object
    // must not be deleted while selected.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);
}

void CBitEditCtrl::paintCell(CDC& dc, int cell)
{
    CRect rect(cell * m_cellWidth, 0, (cell + 1) * m_cellWidth, m_drawingHeight);
    CString number;
    number.Format("%d", m_bitCount - 1 - cell);
    dc.DrawText(number, &rect, DT_CENTER | DT_TOP | DT_SINGLELINE);
    rect.DeflateRect(3, 3);
    rect.top += 19;
    dc.MoveTo(rect.right, rect.top + 1);
    dc.LineTo(rect.right, rect.bottom - 1);
    // The right-hand line above serves both states: alone it is the bar of a set bit, and the
    // three sides below complete the box of a clear one.
    if ((m_value >> bitOfCell(cell)) & 1)
        return;
    dc.MoveTo(rect.left + 1, rect.top);
    dc.LineTo(rect.right - 1, rect.top);
    dc.MoveTo(rect.right - 1, rect.bottom);
    dc.LineTo(rect.left + 1, rect.bottom);
    dc.MoveTo(rect.left, rect.bottom - 1);
    dc.LineTo(rect.left, rect.top + 1);
}

} // namespace KavrelCtrls

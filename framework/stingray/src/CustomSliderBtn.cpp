/*
 * Puts a slider on a toolbar as a button and reports its movements. Init obtains position, ticks
 * and range as a record through PostOfice, and they are applied once the window exists. After
 * mouse input and key releases checkPosition compares the thumb with lastPosition and, on a
 * change, sends a record and then a WM_COMMAND to the main window.
 */
#include "Zfw/Msg.h"
#include "Zfw/Stingray/ToolbarControls.h"

#include <windowsx.h>

namespace Zfw {
namespace Stingray {

namespace {

const UINT MID_SLIDER_THUMB_MOVED = Msg::requestWindowMessage("MID_SLIDER_THUMB_MOVED");

} // namespace

IMPLEMENT_BUTTON(CustomSliderBtn)

CustomSliderBtn::CustomSliderBtn() : lastPosition(0) {}

void CustomSliderBtn::Init(SECCustomToolBar* toolBar, const UINT_PTR* data)
{
    SECWndBtn::Init(toolBar, data);
    // Kept as a member because the window may not exist yet; CreateWnd then applies it.
    appearance = new PostOfice::SliderData(m_nID);
    PostOfice::sendControlData(PostOfice::getSliderInitUID(), appearance);
    if (m_hWnd)
        updateSlidersAppearance();
}

// What the init channel gave, once the slider exists (the kit makes it after Init).
void CustomSliderBtn::updateSlidersAppearance()
{
    // Init and CreateWnd both lead here, and a call that comes while the record or the window is
    // missing does nothing.
    if (!appearance || !m_hWnd)
        return;
    SendMessage(TBM_SETPOS, FALSE, appearance->position);
    SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(appearance->ticFrequency), 0);
    for (long tic : appearance->tics)
        SendMessage(TBM_SETTIC, 0, tic);
    // The two ends travel as 16-bit halves: 0 and 100 become 0x00640000.
    SendMessage(TBM_SETRANGE, TRUE, MAKELONG(appearance->rangeMin, appearance->rangeMax));
}

BOOL CustomSliderBtn::CreateWnd(CWnd* parent, DWORD style, CRect& rect, int id)
{
    if (!CSliderCtrl::Create(style | WS_CHILD | WS_VISIBLE, rect, parent, static_cast<UINT>(id)))
        return FALSE;
    updateSlidersAppearance();
    return TRUE;
}

void CustomSliderBtn::AdjustSize()
{
    SECWndBtn::AdjustSize();
    // Replaces the height left by the base class, so the slider stays as tall as a standard
    // button.
    if (m_pToolBar)
        m_nHeight = m_pToolBar->GetStdBtnHeight();
}

void CustomSliderBtn::SetMode(BOOL vertical)
{
    // Set before the base call, so the change of mode starts from the toolbar's button height.
    if (m_pToolBar)
        m_nHeight = m_pToolBar->GetStdBtnHeight();
    SECWndBtn::SetMode(vertical);
}

void CustomSliderBtn::checkPosition()
{
    if (!m_hWnd)
        return;
    const int position = static_cast<int>(SendMessage(TBM_GETPOS));
    // Repeated mouse moves over the same value send nothing: going from 10 to 11 is reported once,
    // however many messages arrive at 11.
    if (position == lastPosition)
        return;
    // Stored before sending, because SendMessage runs the handler before it returns; a handler
    // that leads back here then finds nothing new.
    lastPosition = position;
    ztk::auto_ptr<PostOfice::SliderData> record(new PostOfice::SliderData(m_nID));
    record->position = position;
    PostOfice::sendControlData(PostOfice::getSliderSynchroUID(), record);
    if (CWnd* target = AfxGetMainWnd())
        target->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), MID_SLIDER_THUMB_MOVED), reinterpret_cast<LPARAM>(m_hWnd));
}

BOOL CustomSliderBtn::PreTranslateMessage(MSG* msg)
{
    // Arrow keys move the thumb on key down, so the new position can be read by key up. Holding a
    // key from 10 to 15 gives one report, with 15.
    if (msg->message == WM_KEYUP)
        checkPosition();
    return CSliderCtrl::PreTranslateMessage(msg);
}

bool CustomSliderBtn::informBtn(unsigned code, InformData* data, LRESULT* result)
{
    // A position set by the program is noted as known. After it sets 40, the next mouse move reads
    // 40 and is not reported as a movement by the user.
    if (data && data->message == TBM_SETPOS)
        lastPosition = static_cast<int>(data->lParam);
    return CustomToolbarBtn::informBtn(code, data, result);
}

void CustomSliderBtn::paint(WPARAM wParam, LPARAM lParam)
{
    {
        // A client DC is used because BeginPaint here would validate the window and leave the
        // default painting nothing to draw. The inner block releases this DC before that painting
        // starts.
        CClientDC before(this);
        PrePaint(&before);
    }
    DefWindowProc(WM_PAINT, wParam, lParam);
    CClientDC after(this);
    PostPaint(&after);
}

LRESULT CustomSliderBtn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        paint(wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        // In customise mode the kit takes the press: the button is dragged, not the thumb.
        if (message == WM_LBUTTONDOWN &&
            SECWndBtn::LButtonDown(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
            return 0;
        // The control handles the message first and the position is read afterwards; in the
        // reverse order the reports would lag one message behind.
        const LRESULT answer = CSliderCtrl::WindowProc(message, wParam, lParam);
        checkPosition();
        return answer;
    }
    case WM_MOUSEMOVE: {
        const LRESULT answer = CSliderCtrl::WindowProc(message, wParam, lParam);
        checkPosition();
        return answer;
    }
    default:
        return CSliderCtrl::WindowProc(message, wParam, lParam);
    }
}

} // namespace Stingray
} // namespace Zfw

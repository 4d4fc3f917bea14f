/*
 * Runs a control bar with a pin button in its gripper. A click on the pin switches the pinned
 * state, which decides whether a hide request through showBar takes effect at once, and which
 * travels with the dock layout through GetBarInfo and SetBarInfo. Drawing the gripper also sets
 * the pin's rectangle, and the mouse handlers test against it, so the button reacts where it was
 * last drawn.
 */
#include <algorithm>

#include "Resource.h"
#include "Zfw/Mfc/ResSwitcher.h"
#include "Zfw/Stingray/ControlBarImpl.h"
#include "Zfw/Stingray/DockState.h"

namespace Zfw {
namespace Stingray {

BEGIN_MESSAGE_MAP(PinnedControlbarImpl, ControlBarImpl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

PinnedControlbarImpl::PinnedControlbarImpl(Mfc::BaseControlBar* owner)
    : ControlBarImpl(owner), pinRect(0, 0, 0, 0), hasPinButton(false), pinned(false), shown(false)
{
}

bool PinnedControlbarImpl::create(CWnd* parentWnd, LPCSTR title, DWORD style, DWORD exStyle, UINT id,
                                  CCreateContext* context, const CRect& rect)
{
    if (exStyle & PIN_BUTTON)
        hasPinButton = true;
    return ControlBarImpl::create(parentWnd, title, style, exStyle, id, context, rect);
}

// Takes effect whatever the pin says, while showBar respects it. Both note the request in shown.
void PinnedControlbarImpl::setVisible(bool visible)
{
    shown = visible;
    ControlBarImpl::setVisible(visible);
}

// Hiding a pinned bar is only noted in shown, and onPinToggled carries it out later. For example,
// after showBar(false) a pinned bar stays on screen, and the next click on the pin releases and
// hides it.
void PinnedControlbarImpl::showBar(bool show)
{
    shown = show;
    if (show || !pinned)
        ControlBarImpl::setVisible(show);
}

void PinnedControlbarImpl::onPinToggled()
{
    if (!pinned && !shown)
        setVisible(false);
}

void PinnedControlbarImpl::OnLButtonDown(UINT flags, CPoint point)
{
    if (!hasPinButton || !pinRect.PtInRect(point)) {
        ControlBarImpl::OnLButtonDown(flags, point);
        return;
    }
    // The gripper of a floating bar is not drawn, so pinRect is left from the docked state and a
    // click there must not switch the pin.
    if (m_dwStyle & CBRS_FLOATING)
        return;
    pinned = !pinned;
    onPinToggled();
    // onPinToggled may just have hidden the bar, so the pin is redrawn only if the window is still
    // visible.
    if (!m_hWnd || !::IsWindowVisible(m_hWnd))
        return;
    CClientDC dc(this);
    drawPin(&dc, pinned);
}

void PinnedControlbarImpl::OnLButtonUp(UINT flags, CPoint point)
{
    ControlBarImpl::OnLButtonUp(flags, point);
}

void PinnedControlbarImpl::OnLButtonDblClk(UINT flags, CPoint point)
{
    // Windows sends this message in place of the second button press, so a double click on the pin
    // switches it once and does not reach the base class.
    if (hasPinButton && pinRect.PtInRect(point))
        return;
    ControlBarImpl::OnLButtonDblClk(flags, point);
}

void PinnedControlbarImpl::DrawGripper(CDC* dc, CRect& rect)
{
    if (m_dwStyle & CBRS_FLOATING)
        return;
    const bool vertical = dockedHorizontally();
    // The strip is the part of the gripper still free. The close and expand buttons shorten it
    // first, then the pin takes its square from what is left, and the lines fill the rest, so this
    // order has to stay.
    CRect strip(rect);
    strip.DeflateRect(1, 1);
    for (GripperPart part : {partClose, partExpand}) {
        CRect button = gripperPartRect(part);
        if (button.IsRectEmpty())
            continue;
        if (part == partClose)
            dc->DrawFrameControl(&button, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT);
        else
            dc->DrawFrameControl(&button, DFC_CAPTION, (IsExpanded() ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) | DFCS_FLAT);
        if (vertical)
            strip.top = std::max(strip.top, button.bottom + buttonInset);
        else
            strip.right = std::min(strip.right, button.left - buttonInset);
    }
    if (hasPinButton)
        drawPinButton(dc, strip, vertical);
    // Each line is 3 pixels thick and they start 4 pixels apart, at gripperInset + 1 and
    // gripperInset + 5, which leaves 1 pixel between them.
    for (int line = 0; line < 2; ++line) {
        if (vertical)
            dc->Draw3dRect(rect.left + gripperInset + 1 + line * 4, strip.top, 3, strip.Height(), secData.clrBtnHilite,
                           secData.clrBtnShadow);
        else
            dc->Draw3dRect(strip.left, rect.top + gripperInset + 1 + line * 4, strip.Width(), 3, secData.clrBtnHilite,
                           secData.clrBtnShadow);
    }
}

// Takes a square from the top or right end of the gripper and shortens the caller's rectangle by
// it plus a gap of 2. With a right edge of 200 and a square of 12, the pin covers 188 to 200 and
// the strip then ends at 186.
void PinnedControlbarImpl::drawPinButton(CDC* dc, CRect& gripper, bool vertical)
{
    CRect square;
    if (vertical) {
        square.left = std::max<LONG>(0, gripper.left + gripperInset - 2);
        square.right = std::min<LONG>(gripper.right - buttonInset + 2, gripper.right);
        square.top = gripper.top;
        square.bottom = square.top + (square.right - square.left);
        gripper.top = square.bottom + 2;
    } else {
        square.top = std::max<LONG>(0, gripper.top + gripperInset - 2);
        square.bottom = std::min<LONG>(gripper.bottom - buttonInset + 2, gripper.bottom);
        square.right = gripper.right;
        square.left = square.right - (square.bottom - square.top);
        gripper.right = square.left - 2;
    }
    pinRect = square;
    drawPin(dc, pinned);
}

void PinnedControlbarImpl::drawPin(CDC* dc, bool pressed)
{
    if (pressed)
        drawPinPressed(dc);
    else
        drawPinReleased(dc);
}

namespace {

void drawPinImage(CDC* dc, const CRect& pinRect, bool pressed)
{
    dc->DrawFrameControl(const_cast<CRect*>(&pinRect), DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    CBitmap image;
    {
        // Lives only for this block, so just the bitmap is loaded under it and the drawing below
        // is not affected.
        Mfc::ResSwitcher ownResources;
        if (!image.LoadBitmap(pressed ? IDB_PIN_PRESSED : IDB_PIN_RELEASED))
            return;
    }
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    CBitmap* old = memory.SelectObject(&image);
    // SRCAND combines the image with the button face drawn before: white pixels leave the face
    // visible, black ones come out black.
    dc->BitBlt(pinRect.left + 1, pinRect.top + 1, pinRect.Width() - 1, pinRect.Height() - 1, &memory, 0, 0, SRCAND);
    // GDI expects a bitmap to be out of the device context before it is deleted, so the old one is
    // put back.
    memory.SelectObject(old);
}

} // namespace

void PinnedControlbarImpl::drawPinPressed(CDC* dc)
{
    drawPinImage(dc, pinRect, true);
}

void PinnedControlbarImpl::drawPinReleased(CDC* dc)
{
    drawPinImage(dc, pinRect, false);
}

// The pin is stored only in a ControlBarInfo; for another kind of record just the base class data
// is filled in.
void PinnedControlbarImpl::GetBarInfo(CControlBarInfo* info)
{
    if (auto* record = dynamic_cast<ControlBarInfo*>(info))
        record->setPinned(pinned);
    ControlBarImpl::GetBarInfo(info);
}

void PinnedControlbarImpl::SetBarInfo(CControlBarInfo* info, CFrameWnd* frame)
{
    if (auto* record = dynamic_cast<SECControlBarInfo*>(info))
        applyBarInfo(record, frame);
    else
        ControlBarImpl::SetBarInfo(info, frame);
}

// The pin is taken over before the base class applies the rest. A record that is not a
// ControlBarInfo carries no pin, and the present state then stays.
void PinnedControlbarImpl::applyBarInfo(SECControlBarInfo* info, CFrameWnd* frame)
{
    if (auto* record = dynamic_cast<ControlBarInfo*>(info))
        pinned = record->getPinned();
    SECControlBar::SetBarInfo(info, frame);
}

} // namespace Stingray
} // namespace Zfw

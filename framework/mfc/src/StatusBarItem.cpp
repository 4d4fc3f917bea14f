/*
 * Status bar panes pass drawing, updates and mouse clicks to an optional handler, and do nothing
 * without one. Text panes set their own text on update instead and derive their width from it. The
 * lock key panes build on that and also show whether their key is switched on.
 */
#include "Zfw/Mfc/StatusBarItem.h"

namespace Zfw {
namespace Mfc {

namespace {

void updateLockKey(StatusBarItem::TextItem& item, CCmdUI* pCmdUI, int key)
{
    // The qualified call picks the text pane's version. An ordinary virtual call would come back
    // to the lock key override that called this function, and never end.
    item.StatusBarItem::TextItem::onUpdateStatusBarItem(pCmdUI);
    // The low bit of GetKeyState is the toggle state, while the high bit says whether the key is
    // held down. The pane is thus enabled while the lock is on and greyed while it is off.
    pCmdUI->Enable((::GetKeyState(key) & 1) != 0);
}

} // namespace

StatusBarItem::StatusBarItem(unsigned long paneId, bool ownerDraw, IHandler* handler)
    : handler(handler), ownerDraw(ownerDraw), paneId(paneId)
{
}

StatusBarItem::~StatusBarItem() = default;

void StatusBarItem::drawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (handler)
        handler->draw(drawItem, this);
}

void StatusBarItem::onUpdateStatusBarItem(CCmdUI* pCmdUI)
{
    if (handler)
        handler->update(pCmdUI, this);
}

void StatusBarItem::onLeftButtonDown()
{
    if (handler)
        handler->leftButtonDown(this);
}

void StatusBarItem::onRightButtonDown()
{
    if (handler)
        handler->rightButtonDown(this);
}

void StatusBarItem::onLeftButtonDblClick()
{
    if (handler)
        handler->leftDoubleClick(this);
}

void StatusBarItem::onRightButtonDblClick()
{
    if (handler)
        handler->rightDoubleClick(this);
}

unsigned long StatusBarItem::getWidth(CDC*)
{
    return 0;
}

StatusBarItem::TextItem::TextItem(unsigned long paneId, const ztk::string& text, bool ownerDraw, IHandler* handler)
    : StatusBarItem(paneId, ownerDraw, handler), text(text)
{
}

// Replaces the base behaviour, so a handler's update is not called for text panes.
void StatusBarItem::TextItem::onUpdateStatusBarItem(CCmdUI* pCmdUI)
{
    pCmdUI->SetText(getText().c_str());
}

// Measures with the font now selected in pDC, so the caller has to select the pane's font first.
// Unlike the base version, this one needs a device context.
unsigned long StatusBarItem::TextItem::getWidth(CDC* pDC)
{
    ztk::string shown = getText();
    // An empty text is measured as one blank, so the pane keeps some width.
    if (shown.size() == 0)
        shown = " ";
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(pDC->m_hDC, shown.c_str(), static_cast<int>(shown.size()), &size);
    return static_cast<unsigned long>(size.cx);
}

ztk::string StatusBarItem::TextItem::getText()
{
    return text;
}

StatusBarItem::CapsLockItem::CapsLockItem() : TextItem(1000, "CAPS") {}
void StatusBarItem::CapsLockItem::onUpdateStatusBarItem(CCmdUI* pCmdUI) { updateLockKey(*this, pCmdUI, VK_CAPITAL); }

StatusBarItem::NumLockItem::NumLockItem() : TextItem(1100, "NUM") {}
void StatusBarItem::NumLockItem::onUpdateStatusBarItem(CCmdUI* pCmdUI) { updateLockKey(*this, pCmdUI, VK_NUMLOCK); }

StatusBarItem::ScrlLockItem::ScrlLockItem() : TextItem(1200, "SCRL") {}
void StatusBarItem::ScrlLockItem::onUpdateStatusBarItem(CCmdUI* pCmdUI) { updateLockKey(*this, pCmdUI, VK_SCROLL); }

} // namespace Mfc
} // namespace Zfw

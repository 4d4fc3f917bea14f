/*
 * Puts a kit control bar behind a framework-side owner object: the window receives the messages,
 * and the owner is asked or told about creation, erasing, cursor and size. Creation stores the
 * parent, which showing and hiding later use to reach the frame. Which bar is active is recorded
 * in the thread's main window, not here, so setActive and the destructor look that window up.
 * Control notifications are offered to the bar's own message map and are not passed up to the
 * frame from here.
 */
#include "Zfw/Stingray/ControlBarImpl.h"

#include <new>

#include "Zfw/Msg.h"
#include "Zfw/Stingray/ActiveBarFrame.h"
#include "Zfw/Stingray/ControlsFactory.h"
#include "Zfw/Stingray/Miscellaneous.h"

namespace Zfw {
namespace Stingray {

namespace {

constexpr DWORD kKitBarStyles = SECBAR_EX_STANDARD; // 0xF10: borders, gripper, stretch, close and expand

CWnd* threadMainWindow()
{
    // m_pMainWnd is read directly: AfxGetMainWnd could return the frame of an in-place active OLE
    // container instead.
    CWinThread* thread = AfxGetThread();
    return thread ? thread->m_pMainWnd : nullptr;
}

ActiveBarFrame* activeBarFrame()
{
    // Casting a null window gives null, so callers need one test for both a missing main window
    // and one of another type.
    return dynamic_cast<ActiveBarFrame*>(threadMainWindow());
}

bool routedToOwnMapOnly(UINT message)
{
    // Messages through which a child control notifies or queries its parent. WindowProc normally
    // ends them at the bar's map instead of letting default handling follow.
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return true;
    default:
        return false;
    }
}

// A tooltip request without text of its own: the window's default handling may fill it.
bool isEmptyTooltipRequest(LPARAM lParam)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header)
        return false;
    if (header->code == TTN_NEEDTEXTA) {
        const auto* info = reinterpret_cast<const NMTTDISPINFOA*>(lParam);
        // hinst must be tested first: when it is set, lpszText can be a string resource number and
        // not a pointer, and reading a character through it could fault.
        return !info->hinst && (!info->lpszText || !*info->lpszText);
    }
    if (header->code == TTN_NEEDTEXTW) {
        const auto* info = reinterpret_cast<const NMTTDISPINFOW*>(lParam);
        return !info->hinst && (!info->lpszText || !*info->lpszText);
    }
    return false;
}

} // namespace

// These numbers are obtained at start-up, so they cannot serve as case labels.
// MID_CONTROLBAR_ACTIVATE is sent as a message, while MID_HIDE and MID_DOCKING are used as command
// ids.
const UINT ControlBarImpl::MID_CONTROLBAR_ACTIVATE = Msg::requestWindowMessage("MID_CONTROLBAR_ACTIVATE");
const UINT ControlBarImpl::MID_HIDE = Msg::requestWindowMessage("MID_HIDE");
const UINT ControlBarImpl::MID_DOCKING = Msg::requestWindowMessage("MID_DOCKING");

BEGIN_MESSAGE_MAP(ControlBarImpl, SECControlBar)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_SIZE()
    ON_WM_MOUSEACTIVATE()
    ON_REGISTERED_MESSAGE(ControlBarImpl::MID_CONTROLBAR_ACTIVATE, OnControlBarActivate)
    ON_COMMAND(ControlBarImpl::MID_HIDE, OnHide)
    ON_UPDATE_COMMAND_UI(ControlBarImpl::MID_HIDE, OnUpdateHide)
    ON_COMMAND(ControlBarImpl::MID_DOCKING, OnDocking)
    ON_UPDATE_COMMAND_UI(ControlBarImpl::MID_DOCKING, OnUpdateDocking)
END_MESSAGE_MAP()

ControlBarImpl::ControlBarImpl(Mfc::BaseControlBar* owner) : owner(owner), parent(nullptr) {}

ControlBarImpl::~ControlBarImpl()
{
    // The frame's record of the active bar would otherwise still name this owner after the window
    // object is gone. If another bar is active, the record is left alone.
    ActiveBarFrame* frame = activeBarFrame();
    if (frame && frame->getActiveControlBar() == owner)
        frame->setActiveControlBar(nullptr);
}

UINT ControlBarImpl::getUniqueBarID(CFrameWnd* frame, UINT start)
{
    return Miscellaneous::getUniqueBarID(frame, start);
}

bool ControlBarImpl::onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The window's own map only; the frame routes everything else.
    return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo) != FALSE;
}

bool ControlBarImpl::applyVisibility(bool visible)
{
    // When the parent is not a frame, or create has not run and parent is still null, nothing
    // changes and the result is false.
    auto* frame = dynamic_cast<CFrameWnd*>(parent);
    if (!frame)
        return false;
    setActive(false);
    frame->ShowControlBar(this, visible, FALSE);
    if (!visible) {
        if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(frame)) {
            // GetActiveFrame returns the MDI frame itself when no child is open, hence the
            // comparison; focus moves just to a real child.
            if (CFrameWnd* active = mdi->GetActiveFrame(); active && active != mdi)
                active->SetFocus();
        }
    }
    frame->RecalcLayout(TRUE);
    return true;
}

void ControlBarImpl::setVisible(bool visible)
{
    applyVisibility(visible);
}

void ControlBarImpl::showBar(bool show)
{
    setVisible(show);
}

// Deactivating clears the frame's record just when this bar holds it, so a late deactivation
// cannot wipe out a bar activated in the meantime.
void ControlBarImpl::setActive(bool active)
{
    ActiveBarFrame* frame = activeBarFrame();
    if (!frame)
        return;
    if (active)
        frame->setActiveControlBar(owner);
    else if (frame->getActiveControlBar() == owner)
        frame->setActiveControlBar(nullptr);
}

CRect ControlBarImpl::getInsideRect()
{
    CRect inside;
    GetInsideRect(inside);
    return inside;
}

bool ControlBarImpl::isWindowVisible()
{
    // False before creation, and also when a parent window is hidden, even if the bar itself has
    // WS_VISIBLE.
    return m_hWnd && ::IsWindowVisible(m_hWnd);
}

bool ControlBarImpl::destroyWindow()
{
    return DestroyWindow() != FALSE;
}

bool ControlBarImpl::create(CWnd* parentWnd, LPCSTR title, DWORD style, DWORD exStyle, UINT id, CCreateContext* context,
                            const CRect& rect)
{
    // Kept for applyVisibility, which casts it to a frame; set before the window is made, so
    // callbacks during creation already find it.
    parent = parentWnd;
    exStyle |= kKitBarStyles;
    // An all-zero rect selects the kit overload without a position. One non-zero side is enough:
    // 0, 0, 200, 0 counts as positioned.
    const bool positioned = rect.left || rect.top || rect.right || rect.bottom;
    if (positioned)
        return SECControlBar::Create(nullptr, title, id, style, exStyle, rect, parentWnd, context) != FALSE;
    return SECControlBar::Create(parentWnd, title, style, exStyle, id, context) != FALSE;
}

void ControlBarImpl::enableDocking(DWORD alignment)
{
    EnableDocking(alignment);
}

void ControlBarImpl::invalidateRect(const RECT* rect, BOOL erase)
{
    ::InvalidateRect(m_hWnd, rect, erase);
}

void ControlBarImpl::invalidate(bool)
{
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void ControlBarImpl::updateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL ControlBarImpl::PreCreateWindow(CREATESTRUCT& cs)
{
    // The owner adjusts cs first and can stop creation by returning false; the kit then works on
    // the adjusted structure.
    if (!owner->preCreateWindow(cs))
        return FALSE;
    return SECControlBar::PreCreateWindow(cs);
}

// Naming CWnd skips the WindowProc of the classes between, among them CControlBar's, which would
// forward the listed messages to the bar's owner window. A listed message returns the map's result
// if handled and 0 if not, except that an empty tooltip request goes on to default handling.
LRESULT ControlBarImpl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!routedToOwnMapOnly(message))
        return CWnd::WindowProc(message, wParam, lParam);
    LRESULT result = 0;
    if (OnWndMsg(message, wParam, lParam, &result))
        return result;
    if (message == WM_NOTIFY && isEmptyTooltipRequest(lParam))
        return CWnd::WindowProc(message, wParam, lParam);
    return 0;
}

int ControlBarImpl::OnCreate(LPCREATESTRUCT createStruct)
{
    // A result of -1 from either step makes Windows abandon the window; the owner is not called
    // when the kit's part fails.
    if (SECControlBar::OnCreate(createStruct) == -1)
        return -1;
    return owner->onCreate(createStruct);
}

BOOL ControlBarImpl::OnEraseBkgnd(CDC* dc)
{
    // The owner runs after the kit's erase, so what it draws is not wiped.
    if (!SECControlBar::OnEraseBkgnd(dc))
        return FALSE;
    return owner->onEraseBkgnd(dc) ? TRUE : FALSE;
}

BOOL ControlBarImpl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // TRUE ends the cursor handling, so the kit cannot overwrite a cursor the owner has set.
    if (owner->onSetCursor(wnd, hitTest, message))
        return TRUE;
    return SECControlBar::OnSetCursor(wnd, hitTest, message);
}

void ControlBarImpl::OnSize(UINT type, int cx, int cy)
{
    // A true answer from the owner replaces the kit's size handling; false lets it run as usual.
    if (!owner->onSize(type, cx, cy))
        SECControlBar::OnSize(type, cx, cy);
}

int ControlBarImpl::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message)
{
    setActive(true);
    return SECControlBar::OnMouseActivate(desktop, hitTest, message);
}

LRESULT ControlBarImpl::OnControlBarActivate(WPARAM wParam, LPARAM)
{
    setActive(wParam != 0);
    return 1;
}

void ControlBarImpl::OnHide()
{
    CWnd* main = threadMainWindow();
    auto* frame = dynamic_cast<CFrameWnd*>(main);
    // The command works from the thread's main window, not the stored parent, and needs it to be
    // both a frame and an ActiveBarFrame; otherwise it does nothing.
    if (!frame || !dynamic_cast<ActiveBarFrame*>(main))
        return;
    frame->ShowControlBar(this, FALSE, FALSE);
    if (CFrameWnd* active = frame->GetActiveFrame())
        active->SetFocus();
}

void ControlBarImpl::OnUpdateHide(CCmdUI* cmdUI)
{
    cmdUI->Enable(isWindowVisible());
}

void ControlBarImpl::OnDocking() {}

void ControlBarImpl::OnUpdateDocking(CCmdUI* cmdUI)
{
    cmdUI->Enable(FALSE);
}

Mfc::BaseControlBar::Proxy* ControlsFactory::initControlBar(Mfc::BaseControlBar* owner)
{
    // When memory for the object runs out the result is null instead of an exception, so the
    // caller must test it.
    return new (std::nothrow) PinnedControlbarImpl(owner);
}

} // namespace Stingray
} // namespace Zfw

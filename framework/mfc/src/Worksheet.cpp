/*
 * Connects a worksheet with the window that shows it, through a proxy that may be missing. init
 * and reInitialize bind the proxy, and calls for the window are passed on to it. Without a proxy,
 * calls that need an answer or a real window throw, toolbar and full screen settings are dropped,
 * and the shared icon request is kept for later. The remaining handlers are neutral defaults for
 * subclasses to override.
 */
#include "Zfw/Mfc/Worksheet.h"

#include "Zfw/Mfc/DockState.h"
#include "ztk/exception.h"

namespace Zfw {
namespace Mfc {

IMPLEMENT_DYNAMIC(Worksheet, CCmdTarget)

Worksheet::Worksheet() : proxy(nullptr), iconShared(false) {}

Worksheet::~Worksheet() = default;

bool Worksheet::init(Proxy* windowProxy)
{
    bind(windowProxy);
    return true;
}

// Swaps the window and hands back the previous proxy, which is null if there was none; the old
// proxy is neither told nor deleted here.
Worksheet::Proxy* Worksheet::reInitialize(Proxy* windowProxy)
{
    Proxy* previous = proxy;
    bind(windowProxy);
    return previous;
}

// Common to both ways of binding, so a shared icon requested before any window existed reaches the
// proxy. The flag is not cleared and is applied again to later proxies.
void Worksheet::bind(Proxy* windowProxy)
{
    proxy = windowProxy;
    if (proxy && iconShared)
        proxy->setIconShared();
}

void Worksheet::setIconShared()
{
    if (proxy)
        proxy->setIconShared();
    else
        iconShared = true;
}

void Worksheet::setToolbarsHidable(bool hidable)
{
    if (proxy)
        proxy->setToolbarsHidable(hidable);
}

void Worksheet::setFullScreen(bool fullScreen)
{
    if (proxy)
        proxy->setFullScreen(fullScreen);
}

// The access for calls that cannot do without a window: it throws a null pointer memory_exception
// instead of returning a reference to nothing.
Worksheet::Proxy& Worksheet::window() const
{
    if (!proxy)
        throw ztk::memory_exception(ztk::memory_exception::null_pointer, "Worksheet: no window");
    return *proxy;
}

void Worksheet::setTitle(const ztk::string& title) { window().setTitle(title); }
WindowStyles Worksheet::getStyles() { return window().getStyles(); }
void Worksheet::modifyStyles(const WindowStyles& remove, const WindowStyles& add) { window().modifyStyles(remove, add); }
CRect Worksheet::getWindowRect() { return window().getWindowRect(); }
CRect Worksheet::getClientRect() { return window().getClientRect(); }
void Worksheet::moveWindow(const CRect& rect) { window().moveWindow(rect); }

bool Worksheet::closeFrameWindow()
{
    CFrameWnd* frame = getFrame();
    // Without a frame or its window there is nothing to close, which counts as closed.
    if (!frame || !frame->GetSafeHwnd())
        return true;
    // The handle is copied first because closing may delete the frame object. SendMessage returns
    // only after WM_CLOSE was handled, so a window that still exists means that the close was
    // refused.
    HWND window = frame->GetSafeHwnd();
    ::SendMessageA(window, WM_CLOSE, 0, 0);
    return !::IsWindow(window);
}

void Worksheet::getMenuItemList(MenuItemList&, const char*) {}
// The dock state defaults to a stored one: get loads it from the default location and set saves it
// there.
void Worksheet::getDockState(DockState& state) { state.loadFromDefaultLocation(); }
void Worksheet::setDockState(DockState& state) { state.saveToDefaultLocation(); }
void Worksheet::getStatusBarItemList(StatusBarItem::ItemSet&, CWnd*) {}
void Worksheet::updateTitles() {}
HICON Worksheet::onGetIcon() { return nullptr; }
HACCEL Worksheet::onGetAccelTable() { return nullptr; }
CFrameWnd* Worksheet::getFrame() { return proxy ? proxy->getFrame() : nullptr; }
bool Worksheet::onClose() { return true; }
void Worksheet::onSize(UINT, int, int) {}
void Worksheet::onMove(int, int) {}
void Worksheet::onSetFocus(CWnd*) {}
bool Worksheet::onCreateClient(CREATESTRUCT*, CCreateContext*) { return true; }
int Worksheet::onCreate(CREATESTRUCT*) { return 0; }
void Worksheet::onMDIActivate(bool, CWnd*, CWnd*) {}
void Worksheet::onChildActivate() {}
void Worksheet::onActivate(UINT, CWnd*, bool) {}
bool Worksheet::onNcActivate(bool) { return true; }
int Worksheet::onMouseActivate(CWnd*, UINT, UINT) { return MA_ACTIVATE; }
bool Worksheet::onEraseBkgnd(CDC*) { return false; }
bool Worksheet::preTranslateMessage(MSG*) { return false; }
bool Worksheet::preCreateWindow(CREATESTRUCT&) { return true; }
long Worksheet::doAction(unsigned, unsigned, long) { return 0; }
bool Worksheet::onParentChanged(CFrameWnd*) { return true; }
void Worksheet::onGetMinMaxSize(POINT&, POINT&) {}
void Worksheet::onTimer(UINT_PTR) {}

} // namespace Mfc
} // namespace Zfw

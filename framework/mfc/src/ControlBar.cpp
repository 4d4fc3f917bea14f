/*
 * Splits a docking bar into a window side and a record side. The window side passes its work to a
 * proxy that the Stingray factory supplies at construction, and its hooks have neutral defaults
 * for derived bars to override. The record side keeps the id, name and styles, and reaches its bar
 * through getBar. A record's initialize passes those values to the bar's create.
 */
#include "Zfw/Mfc/ControlBar.h"

#include <algorithm>

#include "Zfw/Stingray/ControlsFactory.h"
#include "Zfw/Stingray/Miscellaneous.h"
#include "ztk/exception.h"

namespace Zfw {
namespace Mfc {

BaseControlBar::BaseControlBar() : maxWidth(0), maxHeight(0), proxy(Stingray::ControlsFactory::initControlBar(this)) {}

BaseControlBar::~BaseControlBar()
{
    if (proxy)
        proxy->setActive(false);
}

bool BaseControlBar::create(CWnd* parent, LPCSTR title, DWORD style, DWORD exStyle, UINT id, CCreateContext* context,
                            const CSize& size)
{
    // Kept as the upper limits that onWindowPosChanging applies later.
    maxWidth = size.cx;
    maxHeight = size.cy;
    return proxy->create(parent, title, style, exStyle, id, context, CRect(0, 0, size.cx, size.cy));
}

void BaseControlBar::setVisible(bool visible)
{
    // The proxy goes first, so an onSetVisible override runs after the visibility request.
    proxy->setVisible(visible);
    onSetVisible(visible);
}

BOOL BaseControlBar::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    return proxy->onCmdMsg(id, code, extra, handlerInfo) ? TRUE : FALSE;
}

UINT BaseControlBar::getUniqueBarID(CFrameWnd* frame, UINT start)
{
    return Stingray::Miscellaneous::getUniqueBarID(frame, start);
}

int BaseControlBar::onCreate(LPCREATESTRUCT)
{
    return 0;
}

bool BaseControlBar::onSize(UINT, int, int)
{
    return false;
}

bool BaseControlBar::onWindowPosChanging(WINDOWPOS* position)
{
    // Caps the proposed size in place: with limits of 200 by 100, a request for 300 by 80 becomes
    // 200 by 80.
    position->cx = std::min<long>(position->cx, maxWidth);
    position->cy = std::min<long>(position->cy, maxHeight);
    return false;
}

bool BaseControlBar::onEraseBkgnd(CDC*)
{
    return false;
}

bool BaseControlBar::onSetCursor(CWnd*, UINT, UINT)
{
    return false;
}

bool BaseControlBar::preCreateWindow(CREATESTRUCT&)
{
    return true;
}

void BaseControlBar::onSetVisible(bool) {}

ControlBar::ControlBar(UINT id, const ztk::string& name, DWORD style, DWORD exStyle)
    : frame(nullptr), id(id), dockableFlags(15), defaultDock(8), name(name), style(style), exStyle(exStyle)
{
}

ControlBar::~ControlBar() = default;

namespace {

BaseControlBar& hosted(ControlBar& bar)
{
    // A record may have no bar yet, as a tab record before initialize; throwing here avoids a null
    // dereference.
    BaseControlBar* base = bar.getBar();
    if (!base)
        throw ztk::memory_exception(ztk::memory_exception::null_pointer, "auto_ptr::operator->");
    return *base;
}

} // namespace

bool ControlBar::isVisible()
{
    return hosted(*this).isWindowVisible();
}

void ControlBar::setVisible(bool visible)
{
    hosted(*this).setVisible(visible);
}

void ControlBar::showBar(bool show)
{
    hosted(*this).showBar(show);
}

SimpleCtrlBar::SimpleCtrlBar(BaseControlBar* bar, UINT id, const ztk::string& name, DWORD style, DWORD exStyle, const CSize&)
    : ControlBar(id, name, style, exStyle), bar(bar)
{
}

SimpleCtrlBar::~SimpleCtrlBar()
{
    // The record owns the bar; its window is destroyed while the bar object still exists.
    if (bar && bar->hasProxy())
        bar->destroyWindow();
    delete bar;
}

bool SimpleCtrlBar::initialize(CFrameWnd* frameWnd)
{
    frame = frameWnd;
    return bar->create(frameWnd, getName().c_str(), getStyle(), getExStyle(), getID(), nullptr, CSize(0, 0));
}

} // namespace Mfc
} // namespace Zfw

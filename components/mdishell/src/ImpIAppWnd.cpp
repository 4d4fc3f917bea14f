/*
 * Forwards the application layer's requests to the single main frame; apart from creation, they do
 * nothing while no frame exists.
 */
#include "ImpIAppWnd.h"

#include "MainFrame.h"

namespace Mdx {

CWnd* ImpIAppWnd::createMainFrame(ZMsg::Manager*)
{
    if (MainFrame* existing = MainFrame::get())
        return existing;
    auto* frame = new MainFrame;
    // After a failed make, frame may point to a deleted object, so it is only compared until
    // MainFrame::get() confirms it.
    if (frame->make())
        return frame;
    // A window that was made and destroyed took its object with it.
    if (MainFrame::get() == frame)
        delete frame;
    return nullptr;
}

void ImpIAppWnd::refreshStatusBarItems()
{
    if (MainFrame* frame = MainFrame::get())
        frame->rebuildStatusBarItems(true);
}

void ImpIAppWnd::refreshToolBarLayout()
{
    if (MainFrame* frame = MainFrame::get())
        frame->getToolBarManager()->applyLayoutFor(frame->MDIGetActive());
}

void ImpIAppWnd::showMainFrame(int showCommand)
{
    if (MainFrame* frame = MainFrame::get())
        frame->show(showCommand);
}

} // namespace Mdx

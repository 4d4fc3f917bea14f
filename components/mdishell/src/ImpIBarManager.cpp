#include "ImpIBarManager.h"

#include "ControlBarManager.h"
#include "MainFrame.h"

namespace Mdx {

bool ImpIBarManager::addBar(const ztk::auto_ptr<Zfw::Mfc::ControlBar>& bar, float widthShare, long height)
{
    const ztk::auto_ptr<ControlBarManager> registry = ControlBarManager::get();
    MainFrame* frame = MainFrame::get();
    return frame && registry->addBar(*frame, bar, widthShare, height);
}

bool ImpIBarManager::removeBar(unsigned long id)
{
    return ControlBarManager::get()->removeBar(static_cast<UINT>(id), MainFrame::get());
}

ztk::auto_ptr<Zfw::Mfc::ControlBar> ImpIBarManager::getBar(unsigned long id)
{
    return ControlBarManager::get()->getBar(static_cast<UINT>(id));
}

} // namespace Mdx

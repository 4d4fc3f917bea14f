#include "ToolBarManager.h"

namespace Mdx {

ToolBarManager::ToolBarManager(CFrameWnd* frame, const ztk::auto_ptr<ztk::iprofile>& profile)
    : MenuBarManager(frame), profile(profile)
{
    SetToolBarClass(RUNTIME_CLASS(Zfw::Stingray::CustomToolBar));
    setToolBarButtonMap(BarInfoContainer::get().getButtonMap());
}

ToolBarManager::~ToolBarManager() = default;

void ToolBarManager::broadcastToButtons(UINT commandId, UINT informCode, Zfw::Stingray::CustomToolbarBtn::InformData* data,
                                        LRESULT* result)
{
    if (!m_pFrameWnd)
        return;
    // The bars first: a button's handling may change the frame's bars.
    std::vector<Zfw::Stingray::CustomToolBar*> bars;
    for (POSITION position = m_pFrameWnd->m_listControlBars.GetHeadPosition(); position;) {
        auto* bar = static_cast<CControlBar*>(m_pFrameWnd->m_listControlBars.GetNext(position));
        if (auto* toolBar = dynamic_cast<Zfw::Stingray::CustomToolBar*>(bar))
            bars.push_back(toolBar);
    }
    for (Zfw::Stingray::CustomToolBar* bar : bars)
        bar->informBtns(commandId, informCode, data, result, false);
}

} // namespace Mdx

#pragma once

#include "Zfw/Mfc/Interfaces.h"

namespace Mdx {

// Interface 565: modules dock their control bars on the main frame through it; the bars are
// kept in the process's ControlBarManager.
class ImpIBarManager : public Zfw::Mfc::IBarManager {
public:
    // False without a main frame, and for an id already registered (that bar is not docked).
    bool addBar(const ztk::auto_ptr<Zfw::Mfc::ControlBar>& bar, float widthShare, long height) override;
    bool removeBar(unsigned long id) override;
    ztk::auto_ptr<Zfw::Mfc::ControlBar> getBar(unsigned long id) override;
};

} // namespace Mdx

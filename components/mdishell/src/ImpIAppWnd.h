#pragma once

#include "Zfw/Mfc/IAppWnd.h"

namespace Mdx {

// Interface 53: the application layer makes and shows the main frame through it.
class ImpIAppWnd : public Zfw::Mfc::IAppWnd {
public:
    // The frame made on the first call (null when its window could not be made, and a later
    // call tries again); later calls return it.
    CWnd* createMainFrame(ZMsg::Manager* messageManager) override;
    void refreshStatusBarItems() override;
    void refreshToolBarLayout() override;
    void showMainFrame(int showCommand) override;
};

} // namespace Mdx

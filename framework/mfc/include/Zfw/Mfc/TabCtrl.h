#pragma once

#include <afxwin.h>

#include <cstdint>

#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/smart_ptr.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// A tab notification's record: five words, copied as a whole.
struct TabInfo {
    std::uint32_t words[5];
};

struct Tab2DPolicy;
struct Tab3DPolicy;

// A tab window of the framework. It holds no window code: its proxy, made by the docking
// binding for the policy (flat tabs or 3-D tabs on any side), calls the hooks below back.
// Header-only, so the binding implements the proxy without linking this library.
template <class Policy>
class TabCtrl : public CCmdTarget {
public:
    enum TabPos { tabLeft = 0, tabRight = 1, tabTop = 2, tabBottom = 3 };

    class Proxy {
    public:
        virtual bool addTab(CWnd* page, const ztk::string& caption) = 0;
        virtual void removeTab(CWnd* page) = 0;
        virtual bool activateTab(CWnd* page) = 0;
        virtual bool activateTab(unsigned long index) = 0;
        virtual bool switchToTab(unsigned long index) = 0;
        virtual void scrollToTab(unsigned long index) = 0;
        virtual CWnd* getWnd() = 0;
        virtual void moveWindow(int left, int top, int width, int height) = 0;
        virtual bool create(CWnd* parent, DWORD style) = 0;
        virtual void setTabIcon(unsigned long index, HICON icon) = 0;
        virtual void renameTab(unsigned long index, const ztk::string& caption) = 0;
        virtual void replaceTabWnd(unsigned long index, CWnd* page) = 0;
        virtual CWnd* getActiveTab() = 0;
        virtual CWnd* getTab(unsigned long index) = 0;
        // 0xFFFFFFFF: none.
        virtual unsigned long getActiveTabIndex() = 0;
        virtual unsigned long getTabCount() = 0;
        virtual CFont* getActiveTabFont() = 0;
        virtual CFont* getInactiveTabFont() = 0;
        virtual void setActiveTabFont(CFont* font) = 0;
        virtual void setInactiveTabFont(CFont* font) = 0;
        virtual bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) = 0;
        // The tab sides are the 3-D window's.
        virtual void enableTab(unsigned long index, bool enable) = 0;
        virtual void setTabBottom() = 0;
        virtual void setTabTop() = 0;
        virtual void setTabRight() = 0;
        virtual void setTabLeft() = 0;
        virtual TabPos getTabPosition() = 0;
        virtual void setTabPosition(TabPos position) = 0;
        virtual bool setFontSelectedTab(CFont* font, bool redraw) = 0;
        virtual bool setFontUnselectedTab(CFont* font, bool redraw) = 0;
        virtual ~Proxy() = default;
    };

    TabCtrl() : proxy(Policy::create(*this)) {}

    // Called by the tab window: a tab was selected, a context menu is asked for (true: handled),
    // may the dragged tab change places with the target, they did.
    virtual void onTabSelect(unsigned long) {}
    virtual bool onContextMenu(CWnd*, CPoint) { return false; }
    virtual bool enableTabsSwap(unsigned long, unsigned long) { return false; }
    virtual void onTabsSwapped(unsigned long, unsigned long) {}
    virtual bool setFontSelectedTab(CFont* font, bool redraw) { return proxy->setFontSelectedTab(font, redraw); }
    virtual bool setFontUnselectedTab(CFont* font, bool redraw) { return proxy->setFontUnselectedTab(font, redraw); }

    // The tab window first, then the usual routing.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override
    {
        if (proxy && proxy->onCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
        return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
    }

    // Throws ztk::memory_exception when the binding gave no proxy.
    Proxy* operator->() const { return proxy.operator->(); }
    bool hasProxy() const { return static_cast<bool>(proxy); }

private:
    ztk::smart_ptr<Proxy> proxy;
};

// Flat tabs along the bottom.
struct ZFWMFC_API Tab2DPolicy {
    static TabCtrl<Tab2DPolicy>::Proxy* create(TabCtrl<Tab2DPolicy>& owner);
    // record: the address of the notification's five words.
    static TabInfo extractTabInfo(LPARAM record);
};

// 3-D tabs on any side.
struct ZFWMFC_API Tab3DPolicy {
    static TabCtrl<Tab3DPolicy>::Proxy* create(TabCtrl<Tab3DPolicy>& owner);
    static TabInfo extractTabInfo(LPARAM record);
};

} // namespace Mfc
} // namespace Zfw

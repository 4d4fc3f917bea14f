#pragma once

#include <vector>

#include "Zfw/Mfc/ControlBar.h"
#include "Zfw/Mfc/TabCtrl.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// A page of a tab bar: it makes its window as a child of the tab window on demand. The window
// goes with the page.
class ZFWMFC_API BarPage : public ztk::ref_obj {
public:
    BarPage(const ztk::string& name, HICON icon);
    ~BarPage() override;

    // Makes the page window as a child of parent and keeps it as wnd.
    virtual bool create(CWnd* parent) = 0;

    const ztk::string& getName() const { return name; }
    HICON getIcon() const { return icon; }
    CWnd* getWnd() const { return wnd; }

protected:
    CWnd* wnd;

private:
    HICON icon;
    ztk::string name;
};

// A docking bar holding a tab window.
class ZFWMFC_API BaseTabControlBar : public BaseControlBar {
public:
    virtual void switchToPage(unsigned long index) = 0;
    virtual void activatePage(unsigned long index) = 0;
};

// Flat tabs along the bottom; an empty bar paints button face and shows the arrow.
class ZFWMFC_API Tab2DControlBar : public BaseTabControlBar {
public:
    static constexpr DWORD kTabStyle = 0x50300012;

    int onCreate(LPCREATESTRUCT createStruct) override;
    bool onSize(UINT type, int cx, int cy) override;
    bool onEraseBkgnd(CDC* dc) override;
    bool onSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    // The tab window, the active page, then the bar's window.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void switchToPage(unsigned long index) override;
    void activatePage(unsigned long index) override;

    TabCtrl<Tab2DPolicy>& getTabCtrl() { return tabCtrl; }

private:
    CFont tabFont;
    TabCtrl<Tab2DPolicy> tabCtrl;
};

// 3-D tabs, on the right when made.
class ZFWMFC_API Tab3DControlBar : public BaseTabControlBar {
public:
    static constexpr DWORD kTabStyle = 0x50000380;

    int onCreate(LPCREATESTRUCT createStruct) override;
    bool onSize(UINT type, int cx, int cy) override;
    // The tab window, then the bar's window.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void switchToPage(unsigned long index) override;
    void activatePage(unsigned long index) override;

    TabCtrl<Tab3DPolicy>& getTabCtrl() { return tabCtrl; }

private:
    TabCtrl<Tab3DPolicy> tabCtrl;
};

// A registered tab bar's pages: one tab each, in the order they were added.
template <class Bar>
class TabPagesCtrlBar : public ControlBar {
public:
    TabPagesCtrlBar(UINT id, const ztk::string& name, DWORD style, DWORD exStyle)
        : ControlBar(id, name, style, exStyle), bar(nullptr)
    {
    }
    ~TabPagesCtrlBar() override
    {
        if (bar) {
            if (bar->hasProxy())
                bar->destroyWindow();
            delete bar;
        }
        pages.clear();
    }

    bool initialize(CFrameWnd* frameWnd) override
    {
        bar = new Bar;
        frame = frameWnd;
        return bar->create(frameWnd, getName().c_str(), getStyle(), getExStyle(), getID(), nullptr, CSize(0, 0));
    }
    BaseControlBar* getBar() override { return bar; }

    // The page's window is made in the tab window and becomes the active tab. A page whose
    // window cannot be made is not kept: list positions stay the tab indices.
    void addPage(const ztk::auto_ptr<BarPage>& page)
    {
        pages.push_back(page);
        const unsigned long index = tabs()->getTabCount();
        if (!page->create(tabs()->getWnd())) {
            pages.pop_back();
            return;
        }
        tabs()->addTab(page->getWnd(), page->getName());
        if (page->getIcon())
            tabs()->setTabIcon(index, page->getIcon());
        bar->activatePage(index);
    }

    virtual void removePage(const ztk::auto_ptr<BarPage>& page)
    {
        const unsigned long index = getBarInd(page);
        if (index == kAbsent)
            return;
        ztk::auto_ptr<BarPage> kept = pages[index];
        pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(index));
        tabs()->removeTab(kept->getWnd());
        hosted().invalidateRect(nullptr, TRUE);
    }

    // The page's position, or 0xFFFFFFFF.
    unsigned long getBarInd(const ztk::auto_ptr<BarPage>& page) const
    {
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i] == page)
                return static_cast<unsigned long>(i);
        return kAbsent;
    }
    ztk::auto_ptr<BarPage> getPage(unsigned long index) const
    {
        return index < pages.size() ? pages[index] : ztk::auto_ptr<BarPage>();
    }
    unsigned long getNumberOfPages() const { return static_cast<unsigned long>(pages.size()); }
    void setActive(const ztk::auto_ptr<BarPage>& page)
    {
        if (const unsigned long index = getBarInd(page); index != kAbsent)
            hosted().activatePage(index);
    }
    void switchTo(const ztk::auto_ptr<BarPage>& page)
    {
        if (const unsigned long index = getBarInd(page); index != kAbsent)
            hosted().switchToPage(index);
    }
    unsigned long getActiveTabIndex() { return tabs()->getActiveTabIndex(); }

    static constexpr unsigned long kAbsent = 0xFFFFFFFFul;

protected:
    Bar& hosted() const
    {
        if (!bar)
            throw ztk::memory_exception(ztk::memory_exception::null_pointer, "auto_ptr::operator->");
        return *bar;
    }
    auto& tabs() const { return hosted().getTabCtrl(); }

    std::vector<ztk::auto_ptr<BarPage>> pages;
    Bar* bar;
};

// The flat record: with its last page gone the bar hides.
class ZFWMFC_API Tab2DCtrlBar : public TabPagesCtrlBar<Tab2DControlBar> {
public:
    Tab2DCtrlBar(UINT id, const ztk::string& name, DWORD style, DWORD exStyle, const CSize& size = CSize(0, 0));
    void removePage(const ztk::auto_ptr<BarPage>& page) override;
};

// The 3-D record: an empty bar stays visible; the tabs can be disabled and moved to a side.
class ZFWMFC_API Tab3DCtrlBar : public TabPagesCtrlBar<Tab3DControlBar> {
public:
    using TabPos = TabCtrl<Tab3DPolicy>::TabPos;

    Tab3DCtrlBar(UINT id, const ztk::string& name, DWORD style, DWORD exStyle, const CSize& size = CSize(0, 0));
    void enableTab(unsigned long index, bool enable);
    void setTabPosition(TabPos position);
    TabPos getTabPosition();
};

} // namespace Mfc
} // namespace Zfw

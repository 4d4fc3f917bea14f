#pragma once

#include <afxwin.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "FullScreenWindow.h"
#include "ToolBarManager.h"
#include "Zfw/Stingray/CustomToolBar.h"

namespace Mdx {

// A full-screen frame whose toolbars can hide while the mouse is away from the top edge: every
// 200 ms in full screen, a cursor more than kTopMargin below the bars hides them, one within
// kTopMargin of the top shows them again. The cursor's y is compared unsigned, so a cursor
// above the window counts as far below.
template <class T>
class HidableToolbarsWindow : public FullScreenWindow<T> {
public:
    static constexpr UINT_PTR kTimerId = 0xE05A031B;
    static constexpr UINT kTimerPeriod = 200;
    static constexpr LONG kTopMargin = 5;
    // The kit's gripper style, cleared while the toolbars show over a full-screen frame.
    static constexpr DWORD kGripperStyle = 0x200;

    template <class... Args>
    explicit HidableToolbarsWindow(Args&&... args)
        : FullScreenWindow<T>(std::forward<Args>(args)...), hidable(false), hidden(false)
    {
    }

    bool onEnterFullScreen() override
    {
        this->SetTimer(kTimerId, kTimerPeriod, nullptr);
        return true;
    }
    bool onLeaveFullScreen() override
    {
        this->KillTimer(kTimerId);
        return true;
    }

    // On in full screen hides the toolbars; otherwise they show.
    void setToolbarsHidable(bool on)
    {
        hidable = on;
        if (on && this->isFullScreen())
            hideToolbars();
        else
            showToolbars();
    }
    bool areToolbarsHidable() const { return hidable; }
    bool areToolbarsHidden() const { return hidden; }

    void hideToolbars()
    {
        if (hidden)
            return;
        hiddenToolbars.clear();
        for (Zfw::Stingray::CustomToolBar* bar : frameToolbars())
            if (bar->isVisible())
                hiddenToolbars.push_back(bar);
        const BusyLayout busy(this->GetControlBarManager());
        for (Zfw::Stingray::CustomToolBar* bar : hiddenToolbars) {
            bar->ShowWindow(SW_HIDE);
            if (const auto saved = savedStyles.find(bar); saved != savedStyles.end())
                bar->SetExBarStyle(saved->second, FALSE);
            bar->setUnmovable(false);
        }
        hidden = true;
        this->RecalcLayout();
    }
    void showToolbars()
    {
        if (!hidden)
            return;
        const std::vector<Zfw::Stingray::CustomToolBar*> present = frameToolbars();
        const BusyLayout busy(this->GetControlBarManager());
        for (Zfw::Stingray::CustomToolBar* bar : hiddenToolbars) {
            if (std::find(present.begin(), present.end(), bar) == present.end())
                continue;  // gone meanwhile
            const DWORD style = bar->GetExBarStyle();
            savedStyles[bar] = style;
            bar->setUnmovable(true);
            bar->SetExBarStyle(style & ~kGripperStyle, FALSE);
            bar->ShowWindow(SW_SHOWNORMAL);
        }
        hidden = false;
        this->RecalcLayout();
    }

protected:
    afx_msg void OnTimer(UINT_PTR id)
    {
        if (id == kTimerId && hidable && this->isFullScreen())
            followCursor();
        T::OnTimer(id);
    }
    DECLARE_MESSAGE_MAP()

private:
    // The frame's own layout changes: no layout save is scheduled for them.
    class BusyLayout {
    public:
        explicit BusyLayout(SECControlBarManager* frameManager)
            : manager(dynamic_cast<ToolBarManager*>(frameManager)), wasBusy(manager && manager->isBusy())
        {
            if (manager)
                manager->setBusy(true);
        }
        ~BusyLayout()
        {
            if (manager)
                manager->setBusy(wasBusy);
        }

    private:
        ToolBarManager* manager;
        bool wasBusy;
    };

    void followCursor()
    {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        this->ScreenToClient(&cursor);
        const auto y = static_cast<unsigned long>(cursor.y);
        if (!hidden) {
            CRect rest;
            this->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rest);
            if (y > static_cast<unsigned long>(rest.top + kTopMargin))
                hideToolbars();
        } else if (y <= static_cast<unsigned long>(kTopMargin)) {
            showToolbars();
        }
    }
protected:
    // The frame's framework toolbars, in the frame's order.
    std::vector<Zfw::Stingray::CustomToolBar*> frameToolbars()
    {
        std::vector<Zfw::Stingray::CustomToolBar*> bars;
        for (POSITION position = this->m_listControlBars.GetHeadPosition(); position;)
            if (auto* bar = dynamic_cast<Zfw::Stingray::CustomToolBar*>(
                    static_cast<CControlBar*>(this->m_listControlBars.GetNext(position))))
                bars.push_back(bar);
        return bars;
    }

private:
    bool hidable;
    bool hidden;
    std::vector<Zfw::Stingray::CustomToolBar*> hiddenToolbars;
    std::map<Zfw::Stingray::CustomToolBar*, DWORD> savedStyles;
};

BEGIN_TEMPLATE_MESSAGE_MAP(HidableToolbarsWindow, T, FullScreenWindow<T>)
    ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace Mdx

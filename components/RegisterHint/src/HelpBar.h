// The help component's docking bar: it hosts the help view over its inside rectangle.
#pragma once

#include <afxwin.h>

#include "Zfw/Mfc/ControlBar.h"
#include "kcl/GIT_Ptr.h"

namespace RegisterHint {

class HelpView;

class HelpBar : public Zfw::Mfc::BaseControlBar {
public:
    // The help view's control id: the first pane's.
    static constexpr UINT kViewId = 0xE900;

    // Creates the view in the bar's window and shows the default page; -1 when the base fails.
    int onCreate(LPCREATESTRUCT createStruct) override;
    bool onSize(UINT type, int cx, int cy) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    // Hands the object to the view, when there is one.
    void showHelp(kcl::GIT_Ptr<IUnknown> object);

    // Null until the bar's window is created and after the view's window is gone (the window
    // owns and deletes the view).
    HelpView* view() const { return ::IsWindow(m_viewWindow) ? m_view : nullptr; }

private:
    HelpView* m_view = nullptr;
    HWND m_viewWindow = nullptr;
};

} // namespace RegisterHint

/*
 * Hosts the HTML help view in a docking bar: creation makes the view and requests its first page,
 * resizing keeps it on the bar's inside rectangle, and commands and help objects are passed on to
 * it while its window exists.
 */
#include "HelpBar.h"

#include "HelpView.h"

namespace RegisterHint {

int HelpBar::onCreate(LPCREATESTRUCT createStruct)
{
    if (BaseControlBar::onCreate(createStruct) == -1)
        return -1;
    auto* view = new HelpView;
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), getControlBar(), kViewId, nullptr)) {
        delete view;
        // The bar itself still opens when the view's window cannot be created; it then works
        // without a view.
        return 0;
    }
    m_view = view;
    m_viewWindow = view->GetSafeHwnd();
    m_view->showHelp(kcl::GIT_Ptr<IUnknown>());
    return 0;
}

bool HelpBar::onSize(UINT type, int cx, int cy)
{
    BaseControlBar::onSize(type, cx, cy);
    if (HelpView* shown = view())
        shown->MoveWindow(getInsideRect());
    return true;
}

BOOL HelpBar::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    HelpView* shown = view();
    if (shown && shown->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return BaseControlBar::OnCmdMsg(id, code, extra, handlerInfo);
}

void HelpBar::showHelp(kcl::GIT_Ptr<IUnknown> object)
{
    if (HelpView* shown = view())
        shown->showHelp(object);
}

} // namespace RegisterHint

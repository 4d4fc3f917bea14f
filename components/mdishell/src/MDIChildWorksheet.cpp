/*
 * Hosts a worksheet in an MDI child window and passes the child's window events both to the
 * worksheet object and to the workbook frame. Creation registers the window with the workbook,
 * activation is reported to it, and destruction takes the window off again. The frame is looked up
 * afresh each time through one helper, so a child without a window, or under another kind of
 * frame, skips the workbook's part. Calls to the worksheet depend in the same way on its pointer
 * being set.
 */
#include "MDIChildWorksheet.h"

#include "FullScreenWindow.h"
#include "Workbook.h"

namespace Mdx {

MDIChildWorksheet::MDIChildWorksheet(Zfw::Mfc::Worksheet* worksheet, bool reinitializing)
    : WorksheetWindow(worksheet, reinitializing)
{
}

MDIChildWorksheet::~MDIChildWorksheet() = default;

SECWorkbookWnd* MDIChildWorksheet::workbookFrame() const
{
    // GetMDIFrame works from the window handle, so it is asked only while there is one. A frame
    // that is no SECWorkbookWnd gives null as well.
    return m_hWnd ? dynamic_cast<SECWorkbookWnd*>(GetMDIFrame()) : nullptr;
}

void MDIChildWorksheet::setTitle(const ztk::string& title)
{
    WorksheetWindow::setTitle(title);
    SECWorkbookWnd* workbook = workbookFrame();
    // The tabs are redrawn only in workbook mode and only when this workbook is the application's
    // main window.
    if (workbook && workbook == AfxGetMainWnd() && workbook->GetWorkbookMode())
        workbook->InvalidateAllTabs();
}

void MDIChildWorksheet::setFullScreen(bool on)
{
    auto* frame = dynamic_cast<FullScreenWindow<Workbook>*>(workbookFrame());
    if (!frame)
        return;
    // The frame changes first, so the child is maximised or restored within the frame's new state.
    if (on) {
        frame->enterFullScreen();
        ShowWindow(SW_SHOWMAXIMIZED);
    } else {
        frame->leaveFullScreen();
        ShowWindow(SW_RESTORE);
    }
}

void MDIChildWorksheet::onTitleUpdated()
{
    if (!worksheet)
        return;
    HICON icon = worksheet->onGetIcon();
    // An unchanged icon ends here, which saves the message to the window and the update of the
    // window menu.
    if (icon == m_hSheetIcon)
        return;
    SetSheetIcon(icon);
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    if (SECWorkbookWnd* workbook = workbookFrame())
        workbook->UpdateWindowMenu();
}

bool MDIChildWorksheet::create(const CreateArgs& args)
{
    m_nIDHelp = args.resourceId;
    if (worksheet)
        m_hAccelTable = worksheetAccelerators();
    if (!Create(registerWindowClass(), resourceTitle(args.resourceId), args.style | WS_CHILD, rectDefault,
                dynamic_cast<CMDIFrameWnd*>(args.parent), args.context))
        return false;
    // The kit's creation made the window a sheet of its workbook.
    SetSheetIcon(worksheet ? worksheet->onGetIcon() : nullptr);
    // Registered only once the window exists, so a failed creation leaves no entry in the
    // workbook.
    if (auto* workbook = dynamic_cast<Workbook*>(workbookFrame()))
        workbook->addWorksheetWindow(this);
    return true;
}

void MDIChildWorksheet::OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated)
{
    if (worksheet)
        worksheet->onMDIActivate(activate != FALSE, activated, deactivated);
    WorksheetWindow::OnMDIActivate(activate, activated, deactivated);
    SECWorkbookWnd* frame = workbookFrame();
    if (auto* workbook = dynamic_cast<Workbook*>(frame))
        workbook->onWorksheetActivation(activate != FALSE, activated, deactivated);
    if (frame && activate)
        frame->SetActiveCtrlBar(nullptr);
}

void MDIChildWorksheet::OnDestroy()
{
    // This has to happen while the window handle is still valid: without it workbookFrame answers
    // null and the entry would stay.
    if (auto* workbook = dynamic_cast<Workbook*>(workbookFrame()))
        workbook->removeWorksheetWindow(this);
    if (isIconShared())
        SetSheetIcon(nullptr);  // others show it too: never the window's to destroy
    WorksheetWindow::OnDestroy();
}

int MDIChildWorksheet::OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message)
{
    if (worksheet)
        worksheet->onMouseActivate(topParent, hitTest, message);
    if (SECWorkbookWnd* frame = workbookFrame())
        frame->SetActiveCtrlBar(nullptr);
    return WorksheetWindow::OnMouseActivate(topParent, hitTest, message);
}

void MDIChildWorksheet::OnChildActivate()
{
    if (worksheet)
        worksheet->onChildActivate();
    WorksheetWindow::OnChildActivate();
}

void MDIChildWorksheet::OnWindowPosChanging(WINDOWPOS* position)
{
    WorksheetWindow::OnWindowPosChanging(position);
}

void MDIChildWorksheet::OnGetMinMaxInfo(MINMAXINFO* info)
{
    // Default processing fills the structure first, so the worksheet has the last word on the two
    // track sizes.
    Default();
    if (worksheet)
        worksheet->onGetMinMaxSize(info->ptMinTrackSize, info->ptMaxTrackSize);
}

BEGIN_MESSAGE_MAP(MDIChildWorksheet, WorksheetWindow)
    ON_WM_DESTROY()
    ON_WM_MOUSEACTIVATE()
    ON_WM_CHILDACTIVATE()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

} // namespace Mdx

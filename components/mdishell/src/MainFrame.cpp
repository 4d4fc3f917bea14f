/*
 * Runs the application's main window from creation to close and connects it with the loaded
 * components. Creation loads settings, sets up the bars, collects the components' menu handlers
 * and message filters, and then announces the frame; commands and messages that the base classes
 * leave untaken go through those lists. One-shot timers put off popup checks, toolbar arranging
 * and layout saving until the message loop runs again. A single pointer in this file names the
 * current frame from its constructor until its window or object goes. make has to succeed before
 * show is called, as show works on the window.
 */
#include "MainFrame.h"

#include <algorithm>
#include <cwchar>

#include "ControlBarManager.h"
#include "FrameSettings.h"
#include "ImpINotifyRecipient.h"
#include "ModuleStrings.h"
#include "RegisteredIds.h"
#include "Resource.h"
#include "ToolBarManContainer.h"
#include "Worksheet.h"
#include "Zcm/Exception.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/ResSwitcher.h"
#include "Zfw/Stingray/CustomDockBar.h"

namespace Mdx {

namespace {

constexpr unsigned long NOTIFY_MAIN_FRAME_CREATED = 0xC1D2E327;
constexpr unsigned long NOTIFY_MAIN_FRAME_SHOWN = 0x7B264957;
constexpr unsigned long NOTIFY_WORKSHEET_DEACTIVATED = 0xCAA1BC41;
constexpr unsigned long NOTIFY_WORKSHEET_ACTIVATED = 0xCB21AA45;
constexpr size_t kStatusTextLength = 255;
constexpr UINT kApplicationIcon = 128;

// Set by the constructor and cleared by OnDestroy or the destructor, whichever comes first.
MainFrame* theFrame = nullptr;

// Every component's answer to id (the non-null ones), in load order.
template <class I>
std::vector<ztk::auto_ptr<I>> componentInterfaces(unsigned long id)
{
    std::vector<ztk::auto_ptr<I>> found;
    const ztk::auto_ptr<Zcm::CompMgrImp> manager = ShellModule::componentManager();
    if (!manager)
        return found;
    const unsigned long count = manager->getComponentsNumber();
    for (unsigned long index = 0; index < count; ++index) {
        const ztk::auto_ptr<Zcm::Interface> answer = manager->getClassFactory(index)->createInterface(id);
        // A null answer or one of another type fails the cast and is left out. If only the first
        // and third of three components answer, the result has two entries, in that order.
        if (auto* typed = dynamic_cast<I*>(answer.get()))
            found.push_back(typed);
    }
    return found;
}

// Without a component manager nothing is sent. Exceptions from notify reach the caller;
// notifyComponents is the variant that swallows one kind of them.
void broadcast(unsigned long code)
{
    if (const ztk::auto_ptr<Zcm::CompMgrImp> manager = ShellModule::componentManager())
        manager->notify(code, nullptr);
}

} // namespace

MainFrame* MainFrame::get()
{
    return theFrame;
}

// Members are initialised in the order of their declaration, not of this list. dockProfile has to
// stay declared before toolBarManager, because the manager's creation is handed the profile.
MainFrame::MainFrame()
    : menuBar(new Zfw::Stingray::CustomMenuBar), dockProfile(FrameSettings::cachedVersionProfile()),
      toolBarManager(ToolBarManContainer::get().create(this, dockProfile)), focusWatcher(new FocusWatcher)
{
    // get() answers from here on, before there is a window, so callers may meet a frame whose
    // m_hWnd is still null. The member initialisers above have already run without it.
    theFrame = this;
    dropTarget.reset(new ImplDropTarget);
    SetControlBarManager(toolBarManager);
    SetMenuBar(menuBar);
    // Chosen before the window is created, so the class is in place when OnCreate enables docking.
    m_pDockBarClass = RUNTIME_CLASS(Zfw::Stingray::CustomDockBar);
    EnableBmpMenus(TRUE, TRUE);
}

MainFrame::~MainFrame()
{
    // The manager goes while the menu bar still exists. The bar is then detached from the frame
    // before it is deleted, so the base destructors find no pointer to a dead object.
    ToolBarManContainer::get().remove(toolBarManager);
    SetMenuBar(nullptr);
    delete menuBar;
    // The test keeps a frame that goes away from clearing the entry of another one.
    if (theFrame == this)
        theFrame = nullptr;
}

bool MainFrame::make()
{
    ztk::string title;
    HICON icon = nullptr;
    const ztk::auto_ptr<Zcm::Interface> found = ShellModule::createInterface(Zfw::IAppLogo::ID);
    if (auto* logo = dynamic_cast<Zfw::IAppLogo*>(found.get())) {
        const ztk::string name = logo->getAppName();
        // Only the first line of the name becomes the title: "Editor\nSecond line" gives "Editor".
        // A name without a line break is taken whole.
        title = name.substr(0, name.find('\n'));
        icon = logo->getIcon();
    }
    if (!icon)
        icon = ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(kApplicationIcon));
    LPCSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr, icon);
    if (!Create(windowClass, title.c_str(), WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, rectDefault))
        return false;
    // CFrameWnd::LoadFrame would load the accelerators and send WM_INITIALUPDATE itself. This
    // frame is made with Create, so both steps are done here. A table that is already set is kept.
    if (!m_hAccelTable) {
        Zfw::Mfc::ResSwitcher resources;
        m_hAccelTable = ::LoadAcceleratorsA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAIN_ACCELERATORS));
    }
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return true;
}

void MainFrame::show(int showCommand)
{
    const ztk::auto_ptr<ztk::iprofile> settings = FrameSettings::appProfile();
    WINDOWPLACEMENT placement{};
    if (FrameSettings::loadWindowPlacement(settings, placement)) {
        // SW_SHOWNORMAL leaves the saved state in force: a frame saved maximised opens maximised.
        // Another command replaces it, so SW_SHOWMINIMIZED opens the same frame minimised, and the
        // placement is written back with that command in it.
        if (showCommand != SW_SHOWNORMAL)
            placement.showCmd = static_cast<UINT>(showCommand);
        FrameSettings::saveWindowPlacement(settings, placement);
        if (dockProfile)
            FrameSettings::loadDockLayout(*this, FrameSettings::kDockLayoutSection, dockProfile);
        ::SetWindowPlacement(m_hWnd, &placement);
        ShowWindow(static_cast<int>(placement.showCmd));
    } else {
        ShowWindow(showCommand);
    }
    UpdateWindow();
    // The items come from the menu handlers that OnCreate collected, so the window must have been
    // made by now.
    rebuildStatusBarItems(true);
    notifyComponents(NOTIFY_MAIN_FRAME_SHOWN);
}

void MainFrame::notifyComponents(unsigned long code)
{
    try {
        broadcast(code);
    } catch (const Zcm::Exception& error) {
        if (error.get_type() != Zcm::Exception::component_not_found)
            throw;
    }
}

Worksheet* MainFrame::activeWorksheetWindow() const
{
    // MDIGetActive needs the frame's window, hence the test. An active child that is no Worksheet
    // also gives null.
    return m_hWnd ? dynamic_cast<Worksheet*>(MDIGetActive()) : nullptr;
}

// Creation ---------------------------------------------------------------------------------------

BOOL MainFrame::PreCreateWindow(CREATESTRUCT& createStruct)
{
    return CMDIFrameWnd::PreCreateWindow(createStruct);
}

int MainFrame::OnCreate(LPCREATESTRUCTA createStruct)
{
    if (MainFrameBase::OnCreate(createStruct) == -1)
        return -1;
    ::RegisterDragDrop(m_hWnd, dropTarget.get());
    // Returning -1 makes Windows abandon the creation, so Create fails and make returns false.
    if (!statusBar.Create(this, kStatusBarStyle, AFX_IDW_STATUS_BAR))
        return -1;
    // Docking has to be enabled before the steps below dock any bar.
    EnableDocking(CBRS_ALIGN_ANY);
    const ztk::auto_ptr<ztk::iprofile> settings = FrameSettings::appProfile();
    if (settings) {
        FrameSettings::loadShowCommand(settings);
        // Without a settings profile the frame stays in the workbook mode it already has.
        SetWorkbookMode(FrameSettings::loadWorkbookMode(settings) ? TRUE : FALSE);
    }
    toolBarManager->registerCommandImages();
    toolBarManager->layOutMenuBar();
    toolBarManager->SetDefaultDockState();
    broadcast(ImpINotifyRecipient::NOTIFY_CREATE_CONTROL_BARS);
    toolBarManager->applyLayoutFor(nullptr);
    toolBarManager->checkPopups();
    // The lists are filled before the frame is announced, so a component that triggers commands in
    // answer to the notice already finds its handlers in the route.
    fillComponentLists();
    notifyComponents(NOTIFY_MAIN_FRAME_CREATED);
    return 0;
}

void MainFrame::fillComponentLists()
{
    // Both lists are snapshots: a component that is loaded later does not appear in them until
    // they are filled again.
    menuHandlers = componentInterfaces<Zfw::Mfc::IMenuHandler>(Zfw::Mfc::IMenuHandler::ID);
    pretranslators = componentInterfaces<Zfw::Mfc::IMessagePretranslator>(Zfw::Mfc::IMessagePretranslator::ID);
}

// Closing ----------------------------------------------------------------------------------------

void MainFrame::OnClose()
{
    if (menuBar->IsTracking()) {
        // The popup's loop runs on this frame's stack: the frame closes once the loop has ended.
        menuBar->CancelMenu();
        // Posted, not sent: the message is handled in a later turn of the loop and goes through
        // this handler again from the top.
        PostMessage(WM_CLOSE);
        return;
    }
    ::RevokeDragDrop(m_hWnd);
    const ztk::auto_ptr<Zcm::CompMgrImp> components = ShellModule::componentManager();
    // The sequence gets this frame as its CloseSequence::Frame, the interface through which
    // closeWorksheetWindows and saveSettings can be called. A false result is a refusal. Without a
    // component manager the sequence is skipped and the frame closes directly.
    if (components && !CloseSequence::run(*components, *this)) {
        ::RegisterDragDrop(m_hWnd, dropTarget.get());  // the frame stays open to drops
        return;
    }
    ControlBarManager::release();
    // This destroys the window, and the object goes with it, so no member may be touched after the
    // call.
    MainFrameBase::OnClose();
}

void MainFrame::closeWorksheetWindows()
{
    closeAllWorksheetWindows();
}

void MainFrame::saveSettings()
{
    const ztk::auto_ptr<ztk::iprofile> settings = FrameSettings::appProfile();
    FrameSettings::saveWorkbookMode(settings, GetWorkbookMode() != FALSE);
    if (settings)
        FrameSettings::saveShowCommand(settings);
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement requires the length to be set before the call.
    placement.length = sizeof placement;
    if (::GetWindowPlacement(m_hWnd, &placement)) {
        // The placement holds the restored rectangle even while the frame is maximised. The flags
        // are not taken over but set anew from the present state: WPF_RESTORETOMAXIMIZED for a
        // maximised frame, otherwise 0.
        placement.flags = ::IsZoomed(m_hWnd) ? WPF_RESTORETOMAXIMIZED : 0;
        FrameSettings::saveWindowPlacement(settings, placement);
    }
    if (dockProfile)
        FrameSettings::saveDockLayout(*this, FrameSettings::kDockLayoutSection, dockProfile);
}

void MainFrame::OnDestroy()
{
    // Pending one-shots are cancelled first, so that none of them fires into a frame being taken
    // down.
    KillTimer(kCheckPopupsTimer);
    KillTimer(kArrangeTimer);
    KillTimer(kSaveTimer);
    MainFrameBase::OnDestroy();
    // The references to component objects are given up with the window and do not wait for the
    // frame's destructor.
    menuHandlers.clear();
    pretranslators.clear();
    titleParts.clear();
    toolbarListMap.clear();
    if (theFrame == this)
        theFrame = nullptr;  // the object goes with the window
}

// Routing ----------------------------------------------------------------------------------------

BOOL MainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The order sets the precedence: base classes, then the status bar, then the components' menu
    // handlers. Whoever takes the command ends the route, so a component cannot replace a command
    // that the base already handles.
    if (MainFrameBase::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (statusBar.m_hWnd && statusBar.OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return ShellModule::routeCommand(menuHandlers, id, code, extra, handlerInfo) ? TRUE : FALSE;
}

BOOL MainFrame::PreTranslateMessage(MSG* message)
{
    if (MainFrameBase::PreTranslateMessage(message))
        return TRUE;
    // The filters are asked in the components' load order, and the first one to return true
    // consumes the message. Later filters do not see it.
    for (const auto& pretranslator : pretranslators)
        if (pretranslator->pretranslate(message))
            return TRUE;
    return FALSE;
}

// Status texts and tooltips ----------------------------------------------------------------------

void MainFrame::GetMessageString(UINT id, CString& message) const
{
    CString text;
    // A string resource wins over the text recorded with the toolbar manager. Either is first cut
    // to 255 characters.
    if (!text.LoadString(id)) {
        const ztk::string recorded = toolBarManager ? toolBarManager->getStatusText(id) : ztk::string();
        text = recorded.substr(0, kStatusTextLength).c_str();
    } else if (text.GetLength() > static_cast<int>(kStatusTextLength)) {
        text = text.Left(static_cast<int>(kStatusTextLength));
    }
    // MFC prompt strings carry the tooltip after a line break: "Opens a file\nOpen" leaves "Opens
    // a file" for the status bar. A text that starts with the break becomes empty and is shown as
    // "Ready".
    if (const int end = text.Find('\n'); end >= 0)
        text = text.Left(end);
    message = text.IsEmpty() ? CString("Ready") : text;
}

LRESULT MainFrame::OnSetStatusText(WPARAM wParam, LPARAM lParam)
{
    const char* text = reinterpret_cast<const char*>(lParam);
    // wParam is the pane's index and lParam the text; a null pointer clears the pane.
    statusBar.SetPaneText(static_cast<int>(wParam), text ? text : "", TRUE);
    return 0;
}

BOOL MainFrame::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    UINT_PTR id = header->idFrom;
    auto* infoA = reinterpret_cast<NMTTDISPINFOA*>(header);
    if (infoA->uFlags & TTF_IDISHWND)
        id = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
    ztk::string text;
    if (id != 0) {
        text = toolBarManager ? toolBarManager->getTooltip(static_cast<unsigned int>(id)) : ztk::string();
        // FALSE tells MFC that the request was not handled, so routing goes on to other handlers.
        // Id 0 does not come this way: it is answered with an empty text.
        if (text.empty())
            return FALSE;
    }
    if (header->code == TTN_NEEDTEXTA) {
        // lstrcpynA cuts a longer text to fit and still writes the terminator, so the 80-character
        // buffer holds at most 79 characters of it.
        lstrcpynA(infoA->szText, text.c_str(), static_cast<int>(std::size(infoA->szText)));
    } else {
        auto* infoW = reinterpret_cast<NMTTDISPINFOW*>(header);
        const int size = static_cast<int>(std::size(infoW->szText));
        if (::MultiByteToWideChar(CP_THREAD_ACP, 0, text.c_str(), -1, infoW->szText, size) == 0)
            infoW->szText[size - 1] = L'\0';  // cut where the buffer ends
    }
    if (result)
        *result = 0;
    ::SetWindowPos(header->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

// Status bar items, title ------------------------------------------------------------------------

void MainFrame::rebuildStatusBarItems(bool withComponents)
{
    // The popups are checked from the message loop, after the caller has finished. Setting the
    // same timer again only re-arms it, so two rebuilds in a row lead to one check.
    SetTimer(kCheckPopupsTimer, 1, nullptr);
    Zfw::Mfc::StatusBarItem::ItemSet items;
    // Without the components the set stays empty, and setItems then gets no items at all.
    if (withComponents)
        for (const auto& handler : menuHandlers)
            handler->getStatusBarItemList(items);
    statusBar.setItems(items);
}

void MainFrame::addTitlePart(unsigned long order, const ztk::string& text)
{
    titleParts.add(order, text);
}

void MainFrame::rebuildTitle()
{
    // Clearing first keeps the parts of the last rebuild from appearing twice. Components have to
    // call addTitlePart before the broadcast returns, because the parts are joined straight after
    // it.
    titleParts.clear();
    broadcast(0xB9624654);  // NOTIFY_TITLE_REBUILD: components add their parts
    const ztk::string title = titleParts.joined();
    if (m_hWnd)
        setWindowTextIfChanged(title.c_str());
}

// Worksheets, full screen ------------------------------------------------------------------------

void MainFrame::onWorksheetActivation(bool activate, CWnd* activated, CWnd* deactivated)
{
    MainFrameBase::onWorksheetActivation(activate, activated, deactivated);
    // Applied for both kinds of call. When the last worksheet goes, activated is null, which
    // selects the same layout that OnCreate starts with.
    toolBarManager->applyLayoutFor(activated);
    // On a switch between two worksheets both windows report. The old one's call, with activate
    // false, sends the deactivation; the new one's names a deactivated window and so sends only
    // the activation. A first worksheet has no predecessor, so its single call sends both,
    // deactivation first.
    if (!activate || !deactivated) {
        broadcast(NOTIFY_WORKSHEET_DEACTIVATED);
        rebuildStatusBarItems(false);
    }
    if (activate) {
        broadcast(NOTIFY_WORKSHEET_ACTIVATED);
        rebuildStatusBarItems(true);
    }
}

bool MainFrame::onEnterFullScreen()
{
    // A bar without a window cannot be shown or hidden, hence the tests. The last FALSE makes the
    // change at once instead of delaying it, so the bars are gone before the base switches to full
    // screen.
    if (menuBar->m_hWnd)
        ShowControlBar(menuBar, FALSE, FALSE);
    if (statusBar.m_hWnd)
        ShowControlBar(&statusBar, FALSE, FALSE);
    ControlBarManager::get()->hideAll();
    return MainFrameBase::onEnterFullScreen();
}

bool MainFrame::onLeaveFullScreen()
{
    if (menuBar->m_hWnd)
        ShowControlBar(menuBar, TRUE, FALSE);
    if (statusBar.m_hWnd)
        ShowControlBar(&statusBar, TRUE, FALSE);
    ControlBarManager::get()->showAgain();
    return MainFrameBase::onLeaveFullScreen();
}

// Timers and toolbar rows ------------------------------------------------------------------------

void MainFrame::scheduleArrange()
{
    // A further call with the same id replaces the waiting timer, so a burst of requests ends in
    // one arrangement.
    SetTimer(kArrangeTimer, 1, nullptr);
}

void MainFrame::scheduleSave()
{
    // Each new request restarts the wait, so a series of quick layout changes is written once.
    SetTimer(kSaveTimer, 10, nullptr);
}

void MainFrame::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kCheckPopupsTimer:
        // Windows timers repeat, and stopping this one first makes it fire once. It has to come
        // before the work: stopped afterwards, a timer that the work itself had set again would be
        // lost.
        KillTimer(id);
        toolBarManager->checkPopups();
        break;
    case kArrangeTimer:
        KillTimer(id);
        arrangeToolbarRows();
        break;
    case kSaveTimer:
        KillTimer(id);
        // The layout is saved for the child that is active when the timer fires, which need not be
        // the one active when the save was requested.
        toolBarManager->saveLayoutFor(MDIGetActive());
        break;
    default:
        MainFrameBase::OnTimer(id);
        break;
    }
}

void MainFrame::arrangeToolbarRows()
{
    // The menu bar takes part only while it has a window; otherwise the manager gets null.
    toolBarManager->arrangeRows(menuBar->m_hWnd ? menuBar : nullptr);
}

// Commands ---------------------------------------------------------------------------------------

void MainFrame::OnNextChild()
{
    ::SendMessageA(m_hWndMDIClient, WM_MDINEXT, 0, 0);
}

void MainFrame::OnPreviousChild()
{
    // Enabled, and left without an action.
}

void MainFrame::OnUpdateAlwaysEnabled(CCmdUI* cmdUI)
{
    cmdUI->Enable(TRUE);
}

void MainFrame::OnBarsCustomize()
{
    toolBarManager->runCustomization();
}

// Focus changes while the application is inactive are not remembered; on its return the focus
// goes back to the window that had it last.
void MainFrame::OnActivate(UINT state, CWnd* other, BOOL minimised)
{
    if (state == WA_INACTIVE) {
        FocusWatcher::suspend();
    } else if (state == WA_ACTIVE) {
        MainFrameBase::OnActivate(state, other, minimised);
        FocusWatcher::resume();
        if (HWND latest = FocusWatcher::latestVisible())
            ::SetFocus(latest);
    }
}

LRESULT MainFrame::OnSecGetMenu(WPARAM, LPARAM lParam)
{
    return reinterpret_cast<LRESULT>(toolBarManager->dropDownMenu(static_cast<int>(lParam)));
}

void MainFrame::OnViewWorkbook()
{
    SetWorkbookMode(GetWorkbookMode() ? FALSE : TRUE);
}

void MainFrame::OnUpdateViewWorkbook(CCmdUI* cmdUI)
{
    cmdUI->SetCheck(GetWorkbookMode() ? 1 : 0);
}

// Toolbar list menu ------------------------------------------------------------------------------

HMENU MainFrame::buildToolbarListMenu()
{
    toolbarListMap.clear();
    HMENU menu = ::CreatePopupMenu();
    UINT position = 0;
    // The position counts every control bar, including those skipped below, so command ids can
    // have gaps. With toolbars at positions 0 and 2 and another bar at 1, the menu uses the first
    // and third id of the range.
    for (POSITION at = m_listControlBars.GetHeadPosition(); at; ++position) {
        auto* bar = dynamic_cast<Zfw::Stingray::CustomToolBar*>(static_cast<CControlBar*>(m_listControlBars.GetNext(at)));
        if (!bar || position >= RegisteredIds::kRangeSize)
            continue;  // the range has ids for 100 positions only
        const UINT command = RegisteredIds::TOOLBAR_NAMES_MENU_ITEMS + position;
        CString text;
        bar->GetWindowText(text);
        ::AppendMenuA(menu, MF_STRING | (bar->isVisible() ? MF_CHECKED : 0), command, text);
        // The control id is kept and not the pointer, so a toolbar that is destroyed before its
        // command arrives is simply not found.
        toolbarListMap[command] = static_cast<UINT>(bar->GetDlgCtrlID());
    }
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(menu, MF_STRING, RegisteredIds::MID_BARS_CUSTOMIZE, moduleString(IDS_BARS_CUSTOMIZE).c_str());
    return menu;
}

void MainFrame::OnContextMenu(CWnd*, CPoint point)
{
    CWnd* under = CWnd::FromHandlePermanent(::WindowFromPoint(point));
    // Only the free area of a dock bar opens the menu: over a toolbar the point belongs to the
    // toolbar's own window.
    if (!dynamic_cast<CDockBar*>(under))
        return;
    // The choice arrives as a WM_COMMAND after the menu is gone, so toolbarListMap has to outlive
    // it and is cleared only when the next list is built.
    HMENU menu = buildToolbarListMenu();
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

Zfw::Stingray::CustomToolBar* MainFrame::toolbarOfControlId(UINT id)
{
    for (Zfw::Stingray::CustomToolBar* bar : frameToolbars())
        if (static_cast<UINT>(bar->GetDlgCtrlID()) == id)
            return bar;
    return nullptr;
}

void MainFrame::OnToolbarListCommand(UINT id)
{
    const auto entry = toolbarListMap.find(id);
    if (entry == toolbarListMap.end())
        return;
    Zfw::Stingray::CustomToolBar* bar = toolbarOfControlId(entry->second);
    if (!bar)
        return;
    // Shown or hidden without delay, so that the arrangement that follows already sees the bar's
    // new state.
    ShowControlBar(bar, bar->isVisible() ? FALSE : TRUE, FALSE);
    arrangeToolbarRows();
}

void MainFrame::OnUpdateToolbarListCommand(CCmdUI* cmdUI)
{
    const auto entry = toolbarListMap.find(cmdUI->m_nID);
    // A command that is not in the map, or whose toolbar no longer exists, ends up unchecked.
    Zfw::Stingray::CustomToolBar* bar = entry == toolbarListMap.end() ? nullptr : toolbarOfControlId(entry->second);
    cmdUI->SetCheck(bar && bar->isVisible() ? 1 : 0);
}

// Menu bar hooks ---------------------------------------------------------------------------------

void MainFrame::UpdateWindowMenu()
{
    if (menuBar->m_hWnd)
        menuBar->OnZoomChange(FALSE);
}

void MainFrame::OnMDIZoomChange(BOOL zoomed)
{
    MainFrameBase::OnMDIZoomChange(zoomed);
    if (menuBar->m_hWnd && menuBar->OnZoomChange(FALSE)) {
        menuBar->Invalidate();
        RecalcLayout();
    }
}

BOOL MainFrame::ActivateMenu(UINT key)
{
    if (!menuBar->m_hWnd)
        return FALSE;
    // The zoom state is read before the menu opens, because a command chosen there may change it.
    BOOL maximised = FALSE;
    MDIGetActive(&maximised);
    const BOOL opened = MainFrameBase::ActivateMenu(key);
    // For a maximised child the first half decides, and OnZoomChange(TRUE) is not called.
    // Otherwise its result decides whether the menu bar is repainted and the layout recalculated.
    if (maximised || menuBar->OnZoomChange(TRUE)) {
        menuBar->Invalidate();
        RecalcLayout();
    }
    UpdateWindowMenu();
    return opened;
}

// The toolbar list takes 100 consecutive ids, offsets 0 to 99, for both the command and its update
// handler. This range and the limit in buildToolbarListMenu have to change together, or menu
// entries would be left without a handler.
BEGIN_MESSAGE_MAP(MainFrame, MainFrameBase)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_TIMER()
    ON_WM_CONTEXTMENU()
    ON_WM_ACTIVATE()
    ON_COMMAND(MainFrame::kNextChildCommand, OnNextChild)
    ON_COMMAND(RegisteredIds::MID_BARS_CUSTOMIZE, OnBarsCustomize)
    ON_REGISTERED_MESSAGE(RegisteredIds::WM_SECGETMENU, OnSecGetMenu)
    ON_REGISTERED_MESSAGE(RegisteredIds::WM_SET_STATUS_TEXT, OnSetStatusText)
    ON_COMMAND(RegisteredIds::MID_VIEW_WORKBOOK, OnViewWorkbook)
    ON_UPDATE_COMMAND_UI(RegisteredIds::MID_VIEW_WORKBOOK, OnUpdateViewWorkbook)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
    ON_COMMAND(RegisteredIds::MID_WINDOW_NEXT, OnNextChild)
    ON_UPDATE_COMMAND_UI(RegisteredIds::MID_WINDOW_NEXT, OnUpdateAlwaysEnabled)
    ON_COMMAND(RegisteredIds::MID_WINDOW_PREV, OnPreviousChild)
    ON_UPDATE_COMMAND_UI(RegisteredIds::MID_WINDOW_PREV, OnUpdateAlwaysEnabled)
    ON_COMMAND_RANGE(RegisteredIds::TOOLBAR_NAMES_MENU_ITEMS, RegisteredIds::TOOLBAR_NAMES_MENU_ITEMS + 99, OnToolbarListCommand)
    ON_UPDATE_COMMAND_UI_RANGE(RegisteredIds::TOOLBAR_NAMES_MENU_ITEMS, RegisteredIds::TOOLBAR_NAMES_MENU_ITEMS + 99,
                               OnUpdateToolbarListCommand)
END_MESSAGE_MAP()

} // namespace Mdx

// The toolbar manager's side of the frame's layout: the default bars, and the dock layout
// chosen, applied and stored per active worksheet.
#include <algorithm>

#include "Resource.h"
#include "ShellModule.h"
#include "ToolBarManager.h"
#include "Worksheet.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/ResSwitcher.h"
#include "Zfw/Stingray/DockState.h"

namespace Mdx {

using Zfw::Stingray::CustomToolBar;

namespace {

// The manager's own changes of the bars: their bar actions schedule no save.
class BusyScope {
public:
    // Reads the old flag before setting it and puts it back at the end, so a scope inside another
    // does not clear the flag too early. While it is set, ToolBarManager::receive asks for no
    // save.
    explicit BusyScope(ToolBarManager& manager) : manager(manager), wasBusy(manager.isBusy()) { manager.setBusy(true); }
    ~BusyScope() { manager.setBusy(wasBusy); }

private:
    ToolBarManager& manager;
    bool wasBusy;
};

} // namespace

// Starts from the menu bar's style and adds one bit for each of two flags in the manager's
// defaults. Menu bar and toolbars share the result.
DWORD ToolBarManager::barStyle() const
{
    DWORD style = kMenuBarStyle;
    if (m_dwDefaultStyle & CBRS_FLYBY)
        style |= 0x20;
    if (m_dwDefaultStyle & CBRS_TOOLTIPS)
        style |= 0x10;
    return style;
}

// Creates what is missing, then hides or floats bars as their definitions say. Bars that already
// exist are not created again, so a repeated call is possible. It stops with FALSE at the first
// toolbar that can't be made and leaves the earlier ones in place.
BOOL ToolBarManager::SetDefaultDockState()
{
    CFrameWnd* frame = m_pFrameWnd;
    if (!frame || !frame->m_hWnd || !m_pToolBarClass)
        return FALSE;
    const BusyScope busyScope(*this);
    Zfw::Mfc::ResSwitcher ownResources;
    AddNotify(frame);
    createMenuBar();
    for (const SECDefaultToolBar& definition : GetDefaultToolBars())
        if (!GetToolBar(definition.m_nID) && !createDefaultToolBar(definition))
            return FALSE;
    frame->RecalcLayout();
    for (const SECDefaultToolBar& definition : GetDefaultToolBars()) {
        SECCustomToolBar* toolBar = GetToolBar(definition.m_nID);
        if (!toolBar)
            continue;
        if (!definition.m_bVisible)
            frame->ShowControlBar(toolBar, FALSE, FALSE);
        if (!definition.m_bDocked) {
            CRect place;
            frame->GetWindowRect(&place);
            frame->FloatControlBar(toolBar, place.CenterPoint());
        }
    }
    return TRUE;
}

// The caller must have the component's resources selected, as the title is loaded from them. A
// menu bar that already has a window just gets its buttons and is docked again. If creation fails,
// the method returns quietly and the toolbars are still made.
void ToolBarManager::createMenuBar()
{
    SECMenuBar* menuBar = frameMenuBar(m_pFrameWnd);
    if (!menuBar)
        return;
    if (!menuBar->m_hWnd) {
        menuBar->SetManager(this);
        menuBar->SetBmpMgr(GetBmpMgr());
        CString title;
        title.LoadString(IDS_MENU_BAR_TITLE);
        const DWORD exStyle = (m_dwDefaultExStyle & CBRS_EX_COOLBORDERS) ? kCoolLook : 0;
        if (!menuBar->CreateEx(exStyle, m_pFrameWnd, barStyle(), AFX_IDW_MENUBAR, title))
            return;
    }
    giveMenuBarButtons(*menuBar);
    menuBar->EnableDocking(CBRS_ALIGN_ANY);
    m_pFrameWnd->DockControlBar(menuBar, AFX_IDW_DOCKBAR_TOP);
}

bool ToolBarManager::createDefaultToolBar(const SECDefaultToolBar& definition)
{
    auto* toolBar = dynamic_cast<CustomToolBar*>(m_pToolBarClass->CreateObject());
    if (!toolBar)
        return false;
    toolBar->m_bAutoDelete = TRUE;
    toolBar->SetManager(this);
    toolBar->SetBmpMgr(GetBmpMgr());
    const DWORD exStyle = (m_dwDefaultExStyle & CBRS_EX_COOLBORDERS) ? kCoolLook : 0;
    if (!toolBar->CreateEx(exStyle, m_pFrameWnd, barStyle(), definition.m_nID, definition.m_strTitle)) {
        delete toolBar;
        return false;
    }
    toolBar->EnableDocking(definition.m_dwAlignment);
    CRect beside;
    bool placed = false;
    if (definition.m_nDockNextToID) {
        // The neighbour's rectangle is current only after a layout pass. Moving it by one pixel
        // along the dock bar makes the new bar dock behind the neighbour: one spanning 0 to 200
        // across the top gives a target of 1 to 201. Without a neighbour no rectangle is passed
        // and the dock bar picks the place.
        m_pFrameWnd->RecalcLayout();
        if (CControlBar* neighbour = m_pFrameWnd->GetControlBar(definition.m_nDockNextToID)) {
            neighbour->GetWindowRect(&beside);
            const bool across = definition.m_nDockBarID == AFX_IDW_DOCKBAR_TOP || definition.m_nDockBarID == AFX_IDW_DOCKBAR_BOTTOM;
            beside.OffsetRect(across ? 1 : 0, across ? 0 : 1);
            placed = true;
        }
    }
    m_pFrameWnd->DockControlBar(toolBar, definition.m_nDockBarID, placed ? &beside : nullptr);
    return true;
}

ztk::auto_ptr<Zfw::Mfc::DockState> ToolBarManager::createDockState()
{
    return new Zfw::Mfc::DockState(new Zfw::Stingray::DockState(this, profile));
}

// The hook is the template's load or save preparation and runs on the new state before it is used.
// Without a document manager, a project or a template of the expected type, the state is returned
// unprepared.
ztk::auto_ptr<Zfw::Mfc::DockState> ToolBarManager::createDockStateForProject(ProjectHook hook)
{
    ztk::auto_ptr<Zfw::Mfc::DockState> state = createDockState();
    const ztk::auto_ptr<Zcm::Interface> found = ShellModule::createInterface(Zfw::IDocManager::ID);
    auto* documents = dynamic_cast<Zfw::IDocManager*>(found.get());
    const ztk::auto_ptr<Zfw::Project> project = documents ? documents->getProject() : ztk::auto_ptr<Zfw::Project>();
    if (auto* projectTemplate = project ? dynamic_cast<Zfw::Mfc::ProjectTemplate*>(&project->getTemplate()) : nullptr)
        (projectTemplate->*hook)(*state);
    return state;
}

// Loads the worksheet's layout, or the default location's for any other window, null included. A
// state equal to the current one is not applied again. An initial state holds no layout yet, so
// the default one is built and stored, ready for the next activation.
void ToolBarManager::applyLayoutFor(CWnd* window)
{
    if (!m_pFrameWnd || !m_pFrameWnd->m_hWnd)
        return;
    ztk::auto_ptr<Zfw::Mfc::DockState> state = createDockStateForProject(&Zfw::Mfc::ProjectTemplate::prepareDockStateLoad);
    if (auto* worksheet = dynamic_cast<Worksheet*>(window))
        worksheet->getDockState(*state);
    else
        state->loadFromDefaultLocation();
    if (currentState && *currentState == *state)
        return;
    currentState = state;
    if (state->isInitial()) {
        buildDefaultLayout(*state);
        storeLayout(*state, window);
        return;
    }
    const BusyScope busyScope(*this);
    zOrderBars();
    state->setState(m_pFrameWnd);
}

void ToolBarManager::buildDefaultLayout(Zfw::Mfc::DockState& state)
{
    const BusyScope busyScope(*this);
    ResetAllToolBars();
    const BarInfoContainer& catalogue = BarInfoContainer::get();
    for (auto entry = catalogue.toolBarsBegin(); entry != catalogue.toolBarsEnd(); ++entry) {
        const ztk::string& name = (*entry)->getName();
        CustomToolBar* toolBar = toolBarByName(name);
        if (!toolBar)
            continue;
        // A toolbar shows if the state names it, or if it is a default one and the state does not
        // disable defaults. With defaults disabled, a default toolbar the state does not name is
        // therefore hidden.
        const bool named = std::find(state.getBarsBegin(), state.getBarsEnd(), name) != state.getBarsEnd();
        const bool show = named || ((*entry)->isDefault() && !state.areDefaultToolBarsDisabled());
        m_pFrameWnd->ShowControlBar(toolBar, show ? TRUE : FALSE, FALSE);
    }
    if (FrameInterface* frame = frameInterface())
        frame->scheduleArrange();
    state.getState(m_pFrameWnd);
}

// Must choose the place by the same test as applyLayoutFor, or a stored layout would not be found
// again.
void ToolBarManager::storeLayout(Zfw::Mfc::DockState& state, CWnd* window)
{
    if (auto* worksheet = dynamic_cast<Worksheet*>(window))
        worksheet->setDockState(state);
    else
        state.saveToDefaultLocation();
}

void ToolBarManager::saveLayoutFor(CWnd* window)
{
    if (!m_pFrameWnd || !m_pFrameWnd->m_hWnd)
        return;
    ztk::auto_ptr<Zfw::Mfc::DockState> state = createDockStateForProject(&Zfw::Mfc::ProjectTemplate::prepareDockStateSave);
    state->getState(m_pFrameWnd);
    storeLayout(*state, window);
}

// Lays the visible framework toolbars out in rows by ascending id, which for the default ones is
// catalogue order. All places are worked out before the first bar is docked, because docking moves
// bars and would change the rectangles still to be read.
void ToolBarManager::arrangeRows(CWnd* menuBar)
{
    CFrameWnd* frame = m_pFrameWnd;
    if (!frame || !frame->m_hWnd)
        return;
    std::vector<CustomToolBar*> bars;
    for (POSITION position = frame->m_listControlBars.GetHeadPosition(); position;)
        if (auto* bar = dynamic_cast<CustomToolBar*>(static_cast<CControlBar*>(frame->m_listControlBars.GetNext(position))))
            if (bar->m_hWnd && bar->isVisible())
                bars.push_back(bar);
    std::stable_sort(bars.begin(), bars.end(), [](CWnd* left, CWnd* right) {
        return static_cast<UINT>(left->GetDlgCtrlID()) < static_cast<UINT>(right->GetDlgCtrlID());
    });
    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    // Without a menu bar the first row starts at the top dock bar's corner.
    CRect previous;
    LONG rowLeft = 0;
    if (menuBar && menuBar->m_hWnd) {
        menuBar->GetWindowRect(&previous);
    } else if (CControlBar* top = frame->GetControlBar(AFX_IDW_DOCKBAR_TOP)) {
        CRect dock;
        top->GetWindowRect(&dock);
        // Zero width and height at the corner: the first bar starts exactly there, and even one
        // too wide for the frame stays in the first row, since bottom equals top.
        previous.SetRect(dock.left, dock.top, dock.left, dock.top);
        rowLeft = dock.left;
    }
    std::vector<CRect> places;
    for (CustomToolBar* bar : bars) {
        CRect rect;
        bar->GetWindowRect(&rect);
        // The bar must end strictly before the frame's right edge. With that edge at 1000 and the
        // previous bar ending at 700, a width of 250 stays in the row, while 300 reaches 1000 and
        // starts a new row under the previous bar.
        if (previous.right + rect.Width() < frameRect.right)
            rect.OffsetRect(previous.right - rect.left, previous.top - rect.top);
        else
            rect.OffsetRect(rowLeft - rect.left, previous.bottom - rect.top);
        places.push_back(rect);
        // Where the bar before goes, not where it was: bars out of id order (one shown again
        // lands where the dock bar kept it, the default layout has one a row) would follow
        // places they leave.
        previous = rect;
    }
    for (size_t index = 0; index < bars.size(); ++index)
        frame->DockControlBar(bars[index], AFX_IDW_DOCKBAR_TOP, &places[index]);
}

} // namespace Mdx

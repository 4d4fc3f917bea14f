/*
 * Runs a worksheet in its own top-level frame. The constructor obtains a toolbar manager for this
 * frame, create makes the window and enters it in the main workbook, and OnCreate fills in
 * toolbars, layout and command handlers. Layout work and saving are put off through two timers
 * that OnTimer turns into single calls. The destructor undoes the constructor's link to the
 * toolbar manager.
 */
#include "StandaloneWorksheet.h"

#include "FrameSettings.h"
#include "RegisteredIds.h"
#include "ToolBarManContainer.h"
#include "Workbook.h"

namespace Mdx {

namespace {

// The main window, always the shell's workbook frame when there is one.
Workbook* mainWorkbook()
{
    // Null when the main window is missing or of another class, so callers test the result.
    return dynamic_cast<Workbook*>(AfxGetMainWnd());
}

} // namespace

// Members are initialised in the order of their declaration; profile has to stay declared before
// toolBarManager, whose creation uses it.
StandaloneWorksheet::StandaloneWorksheet(Zfw::Mfc::Worksheet* worksheet, bool reinitializing)
    : StandaloneWorksheetBase(worksheet, reinitializing), profile(FrameSettings::cachedVersionProfile()),
      toolBarManager(ToolBarManContainer::get().create(this, profile))
{
    SetControlBarManager(toolBarManager);
}

// The frame lets go of the manager before the container removes it, so the base destructor does
// not find a pointer to a removed manager.
StandaloneWorksheet::~StandaloneWorksheet()
{
    SetControlBarManager(nullptr);
    ToolBarManContainer::get().remove(toolBarManager);
    commandHandlers.clear();
    profile.reset();
}

bool StandaloneWorksheet::create(const CreateArgs& args)
{
    m_nIDHelp = args.resourceId;
    if (worksheet)
        m_hAccelTable = worksheetAccelerators();
    // WM_CREATE is sent during this call, so OnCreate has finished by the time the workbook learns
    // of the window. A failure there makes Create fail, and the window is not added.
    if (!Create(registerWindowClass(), resourceTitle(args.resourceId), args.style, rectDefault, args.parent, nullptr, 0,
                args.context))
        return false;
    if (Workbook* workbook = mainWorkbook())
        workbook->addWorksheetWindow(this);
    return true;
}

void StandaloneWorksheet::setFullScreen(bool on)
{
    if (on)
        enterFullScreen();
    else
        leaveFullScreen();
    // Comes after the switch so that the layout is applied for the new screen state.
    toolBarManager->applyLayoutFor(this);
}

// Setting a timer that is still pending restarts it, so a burst of requests ends in one
// arrangement after the messages at hand. Windows raises the 1 ms to its minimum of 10 ms.
void StandaloneWorksheet::scheduleArrange()
{
    SetTimer(kArrangeTimer, 1, nullptr);
}

void StandaloneWorksheet::scheduleSave()
{
    SetTimer(kSaveTimer, 10, nullptr);
}

BOOL StandaloneWorksheet::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (StandaloneWorksheetBase::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return ShellModule::routeCommand(commandHandlers, id, code, extra, handlerInfo) ? TRUE : FALSE;
}

int StandaloneWorksheet::OnCreate(LPCREATESTRUCTA createStruct)
{
    if (StandaloneWorksheetBase::OnCreate(createStruct) == -1)
        return -1;
    // Docking has to be enabled before the default dock state puts bars at the frame's sides; the
    // layout is then applied over that default.
    EnableDocking(CBRS_ALIGN_ANY);
    toolBarManager->registerCommandImages();
    toolBarManager->SetDefaultDockState();
    toolBarManager->applyLayoutFor(this);
    commandHandlers = ShellModule::menuHandlers();
    return 0;
}

void StandaloneWorksheet::OnDestroy()
{
    // A pending save or arrangement is dropped here, not carried out.
    KillTimer(kArrangeTimer);
    KillTimer(kSaveTimer);
    if (Workbook* workbook = mainWorkbook())
        workbook->removeWorksheetWindow(this);
    StandaloneWorksheetBase::OnDestroy();
}

void StandaloneWorksheet::OnActivate(UINT state, CWnd* other, BOOL minimised)
{
    if (worksheet)
        worksheet->onActivate(state, other, minimised != FALSE);
    StandaloneWorksheetBase::OnActivate(state, other, minimised);
}

int StandaloneWorksheet::OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message)
{
    if (worksheet)
        worksheet->onMouseActivate(topParent, hitTest, message);
    if (auto* workbook = dynamic_cast<SECWorkbookWnd*>(mainWorkbook()))
        workbook->SetActiveCtrlBar(nullptr);
    return StandaloneWorksheetBase::OnMouseActivate(topParent, hitTest, message);
}

// Windows timers repeat, so each of the two is killed before its work and runs once per request.
// Killing it first also lets the work schedule a new one that survives.
void StandaloneWorksheet::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kArrangeTimer:
        KillTimer(id);
        toolBarManager->arrangeRows(nullptr);
        break;
    case kSaveTimer:
        KillTimer(id);
        toolBarManager->saveLayoutFor(this);
        break;
    default:
        StandaloneWorksheetBase::OnTimer(id);
        break;
    }
}

void StandaloneWorksheet::OnBarsCustomize()
{
    toolBarManager->runCustomization();
}

BEGIN_MESSAGE_MAP(StandaloneWorksheet, StandaloneWorksheetBase)
    ON_WM_DESTROY()
    ON_WM_ACTIVATE()
    ON_WM_MOUSEACTIVATE()
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_COMMAND(RegisteredIds::MID_BARS_CUSTOMIZE, OnBarsCustomize)
END_MESSAGE_MAP()

} // namespace Mdx

// Module a's probes of the shell's periphery in the main-frame program: files dragged onto the
// frame through OLE, the focus given back when the frame is active again, a standalone
// worksheet with three toolbars, the frame's toolbars changed before customisation.
#include <afxwin.h>

#include <afxole.h>

#include <shlobj.h>

#include <cstring>
#include <map>
#include <string>

#include "ShellTestInterfaces.h"
#include "TestModule.h"
#include "Zfw/Mfc/DockState.h"
#include "Zfw/Mfc/Worksheet.h"
#include "Zfw/Msg.h"
#include "Zfw/Stingray/CustomToolBar.h"

namespace MdiShellTest {

namespace {

// Each probe command ends up in one helper that acts on real windows and writes what it saw to the
// log. runPeripheryProbe at the end picks the helper and answers false for commands it does not
// know. The probes share state and so depend on their order: focusAway creates focusEdit and
// elsewhere, which the focus report and openStandalone use later. The rows and routing probes need
// the sheet that openStandalone keeps in standalone, and toolbarButtons counts what changeToolbars
// left behind.
constexpr UINT kNobodysCommand = 0x7F66;
constexpr UINT_PTR kArrangeTimer = 461;
const unsigned int barsCustomize = Zfw::Msg::requestWindowMessage("MID_BARS_CUSTOMIZE");

// A CF_HDROP block of one narrow name.
HGLOBAL fileDrop(const std::string& path)
{
    // The list of names in a CF_HDROP block ends with an empty name, so two null bytes follow the
    // path. An 8-character path takes sizeof(DROPFILES) + 8 + 2 bytes. GMEM_ZEROINIT supplies the
    // second null and leaves fWide at zero, which marks the names as narrow.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + path.size() + 2);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(block));
    // pFiles is an offset in bytes from the start of the block, not a pointer; the path is copied
    // to exactly that place.
    drop->pFiles = sizeof(DROPFILES);
    std::memcpy(drop + 1, path.c_str(), path.size() + 1);
    ::GlobalUnlock(block);
    return block;
}

// Lets the drag run a few turns over the target, then drops.
class DropAfterTurns : public COleDropSource {
public:
    SCODE QueryContinueDrag(BOOL escape, DWORD) override
    {
        if (escape)
            return DRAGDROP_S_CANCEL;
        // The key state is ignored because no mouse button is held; the count ends the drag
        // instead. Calls 1 to 5 continue it and the sixth drops.
        return ++turns > 5 ? DRAGDROP_S_DROP : S_OK;
    }
    SCODE GiveFeedback(DROPEFFECT effect) override
    {
        lastEffect = effect;
        return COleDropSource::GiveFeedback(effect);
    }
    int turns = 0;
    DROPEFFECT lastEffect = DROPEFFECT_NONE;
};

void dropFile()
{
    CFrameWnd* frame = mainFrame();
    char folder[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, folder);
    COleDataSource source;
    // The data source takes over the block, so it is not freed here.
    source.CacheGlobalData(CF_HDROP, fileDrop(std::string(folder) + "\\dropped.txt"));
    CRect client;
    ::GetClientRect(frame->m_hWnd, &client);
    // OLE looks for the drop target under the cursor, so the cursor must be over the frame before
    // the drag starts.
    CPoint centre = client.CenterPoint();
    ::ClientToScreen(frame->m_hWnd, &centre);
    ::SetCursorPos(centre.x, centre.y);
    DropAfterTurns dropper;
    // This call runs its own loop until dropper ends the drag. Its result is the effect of the
    // drop, such as 1 for a copy or 0 for none, while lastEffect is what the target showed during
    // the drag.
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, &dropper);
    logLine("drop " + std::to_string(effect) + " feedback " + std::to_string(dropper.lastEffect));
}

HWND focusEdit = nullptr;
HWND elsewhere = nullptr;

void focusAway(CFrameWnd* sheet)
{
    // The edit is created once, as a child of the sheet's frame, and reused by later calls.
    if (!focusEdit && sheet)
        focusEdit = ::CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "focus", WS_CHILD | WS_VISIBLE, 20, 20, 120, 24, sheet->m_hWnd,
                                      nullptr, nullptr, nullptr);
    ::SetFocus(focusEdit);
    // Read before the focus moves, so "focus away 1 0" means the edit had the focus and then lost
    // it.
    const bool focused = ::GetFocus() == focusEdit;
    // A top-level window without an owner, so activating it takes the activation away from the
    // main frame.
    if (!elsewhere)
        elsewhere = ::CreateWindowExA(0, "EDIT", "Elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 400, 200, 120, nullptr,
                                      nullptr, nullptr, nullptr);
    ::SetForegroundWindow(elsewhere);
    ::SetActiveWindow(elsewhere);
    ::SetFocus(elsewhere);
    logLine("focus away " + std::to_string(focused) + " " + std::to_string(::GetFocus() == focusEdit));
}

// Only activates the frame and sets no focus itself. Whether the edit has the focus again is for
// ProbeFocusReport to tell.
void focusBack()
{
    HWND frame = mainFrame()->m_hWnd;
    ::SetForegroundWindow(frame);
    ::SetActiveWindow(frame);
    logLine("focus back");
}

// The standalone window's sheet: the toolbars all shown, painted in its colour.
class StandaloneSheet : public Zfw::Mfc::Worksheet {
public:
    void updateTitles() override { setTitle("Standalone"); }
    void getDockState(Zfw::Mfc::DockState& state) override
    {
        for (const char* name : {"Second", "Standard", "Other"})
            state.addToolbar(ztk::string(name));
        state.load("standalone");
    }
    // Saves under the same name that getDockState loads from, so the two must change together.
    void setDockState(Zfw::Mfc::DockState& state) override { state.save("standalone"); }
    bool onEraseBkgnd(CDC* dc) override
    {
        CRect rect;
        ::GetClientRect(getFrame()->m_hWnd, &rect);
        dc->FillSolidRect(&rect, RGB(0xD0, 0xF0, 0xC0));
        return true;
    }
};

// Keeps the sheet alive after openStandalone returns, for the rows and routing probes.
ztk::auto_ptr<StandaloneSheet> standalone;

CFrameWnd* standaloneFrame()
{
    // Null when no sheet has been opened or its frame has no live window; the rows and routing
    // probes then log "none".
    CFrameWnd* frame = standalone ? standalone->getFrame() : nullptr;
    return frame && ::IsWindow(frame->m_hWnd) ? frame : nullptr;
}

// The frame's visible framework toolbars as "name@x,y,w,h" in the frame's client, by id.
std::string toolbarPlaces(CFrameWnd& frame)
{
    std::string text;
    // Going by rising id keeps the order of the text independent of where the bars are docked.
    for (UINT id = 0xE800; id < 0xE900; ++id) {
        // An id without a bar gives null, and a bar of another class fails the cast, so one test
        // skips both.
        auto* bar = dynamic_cast<Zfw::Stingray::CustomToolBar*>(frame.GetControlBar(id));
        if (!bar || !bar->isVisible())
            continue;
        CRect rect;
        bar->GetWindowRect(&rect);
        // GetWindowRect gives screen coordinates; converting them makes the logged places
        // independent of where the frame stands.
        frame.ScreenToClient(&rect);
        CString name;
        bar->GetWindowText(name);
        text += " " + std::string(name) + "@" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                std::to_string(rect.Width()) + "," + std::to_string(rect.Height());
    }
    return text;
}

void openStandalone()
{
    if (elsewhere)
        ::DestroyWindow(elsewhere);  // off the screenshots
    elsewhere = nullptr;
    standalone = new StandaloneSheet;
    const bool opened = mdiShell()->openWorksheet(standalone.get(), 1);
    CFrameWnd* frame = standaloneFrame();
    if (frame)
        frame->SetWindowPos(nullptr, 0, 0, 420, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    // The three flags are: the shell opened the sheet, its frame has no parent or owner, and the
    // shell does not count it as the active worksheet.
    logLine("standalone " + std::to_string(opened) + " " + std::to_string(frame && !::GetParent(frame->m_hWnd)) + " " +
            std::to_string(mdiShell()->getActiveWorksheet() != standalone.get()));
}

void standaloneRows()
{
    CFrameWnd* frame = standaloneFrame();
    if (!frame) {
        logLine("rows none");
        return;
    }
    CRect client;
    frame->GetClientRect(&client);
    // The frame's own arrangement timer, as its toolbar manager would set it, then its layout.
    frame->SendMessage(WM_TIMER, kArrangeTimer);
    frame->RecalcLayout();
    logLine("rows width " + std::to_string(client.Width()) + toolbarPlaces(*frame));
}

void standaloneRouting()
{
    CFrameWnd* frame = standaloneFrame();
    if (!frame) {
        logLine("routing none");
        return;
    }
    // Without handler info, CN_COMMAND runs the handler it finds instead of only looking it up.
    // The result tells whether anything took the command.
    const BOOL nobody = frame->OnCmdMsg(kNobodysCommand, CN_COMMAND, nullptr, nullptr);
    const BOOL module = frame->OnCmdMsg(CmdOpen, CN_COMMAND, nullptr, nullptr);
    logLine("routing " + std::to_string(nobody) + " " + std::to_string(module));
}

Zfw::Stingray::CustomToolBar* toolBarNamed(CFrameWnd& frame, const char* name)
{
    for (POSITION position = frame.m_listControlBars.GetHeadPosition(); position;) {
        // The list stores untyped pointers, so each must first become the CControlBar it was
        // stored as; only then can the dynamic cast test its class.
        auto* bar = dynamic_cast<Zfw::Stingray::CustomToolBar*>(static_cast<CControlBar*>(frame.m_listControlBars.GetNext(position)));
        CString text;
        if (bar)
            bar->GetWindowText(text);
        if (bar && text == name)
            return bar;
    }
    return nullptr;
}

void changeToolbars()
{
    CFrameWnd* frame = mainFrame();
    auto* manager = dynamic_cast<SECToolBarManager*>(dynamic_cast<SECWorkbookWnd*>(frame)->GetControlBarManager());
    Zfw::Stingray::CustomToolBar* standard = toolBarNamed(*frame, "Standard");
    if (!manager || !standard) {
        logLine("changed none");
        return;
    }
    // The change stays in place: Standard loses its first button and "Mine" gains one, and
    // toolbarButtons can count both again later.
    standard->RemoveButton(0);
    SECCustomToolBar* mine = manager->CreateUserToolBar("Mine");
    if (mine)
        mine->AddButton(0, CmdOpen);
    logLine("changed " + std::to_string(standard->GetBtnCount()) + " " + std::to_string(mine ? mine->GetBtnCount() : -1));
}

void toolbarButtons()
{
    CFrameWnd* frame = mainFrame();
    std::string text;
    for (const char* name : {"Standard", "Mine"}) {
        Zfw::Stingray::CustomToolBar* bar = toolBarNamed(*frame, name);
        // -1 marks a missing toolbar, as distinct from 0 for one without buttons.
        text += std::string(" ") + name + ":" + std::to_string(bar ? bar->GetBtnCount() : -1);
    }
    logLine("buttons" + text);
}

// "class:count" of the menu bar's buttons.
void menuButtons()
{
    auto* workbook = dynamic_cast<SECWorkbookWnd*>(mainFrame());
    SECMenuBar* menuBar = workbook ? workbook->GetMenuBar() : nullptr;
    std::map<std::string, int> classes;
    // The menu bar is tested on every turn, so without one the loop does not run and the line
    // lists nothing. The map sorts by class name, which keeps the text independent of the button
    // order.
    for (int index = 0; menuBar && index < menuBar->GetBtnCount(); ++index)
        ++classes[menuBar->GetBtn(index)->GetButtonClass()->m_lpszClassName];
    std::string text;
    for (const auto& [name, count] : classes)
        text += " " + name + ":" + std::to_string(count);
    logLine("menu buttons" + text);
}

} // namespace

bool runPeripheryProbe(unsigned int command, CFrameWnd* sheet)
{
    switch (command) {
    case ProbeDropFile:
        dropFile();
        return true;
    case ProbeFocusAway:
        focusAway(sheet);
        return true;
    case ProbeFocusBack:
        focusBack();
        return true;
    case ProbeFocusReport:
        // GetFocus gives null when this thread has no focus, so the first test keeps an edit not
        // yet created from counting as focused.
        logLine("focus edit " + std::to_string(focusEdit && ::GetFocus() == focusEdit));
        return true;
    case ProbeOpenStandalone:
        openStandalone();
        return true;
    case ProbeStandaloneRows:
        standaloneRows();
        return true;
    case ProbeStandaloneRouting:
        standaloneRouting();
        return true;
    case ProbeToolbarsChanged:
        changeToolbars();
        return true;
    case ProbeCustomize:
        // Posted, not sent, so the probe logs its line and returns before the frame handles the
        // command.
        mainFrame()->PostMessage(WM_COMMAND, barsCustomize);
        logLine("customize posted");
        return true;
    case ProbeToolbarButtons:
        toolbarButtons();
        return true;
    case ProbeMenuButtons:
        menuButtons();
        return true;
    default:
        return false;
    }
}

} // namespace MdiShellTest

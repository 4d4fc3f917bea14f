// The window side of the Dump View: the form and its edit control, the flush into the control,
// clearing, the options and the edit commands.
#include "DumpView.h"

#include "DumpIds.h"
#include "KavrelDumpOptionDlg.h"
#include "ModuleState.h"

#include "Zfw/Mfc/ResSwitcher.h"
#include "ztk/single_lock.h"

#include <stdexcept>

namespace Dump {

namespace {

// Posted by a thread other than the window's to have the GUI thread arm the flush timer.
const UINT kArmFlushMessage = RegisterWindowMessageA("KavrelDump.ArmFlush");

} // namespace

IMPLEMENT_DYNAMIC(DumpView, CFormView)

BEGIN_MESSAGE_MAP(DumpView, CFormView)
    ON_WM_SIZE()
    ON_WM_CTLCOLOR()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCut)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
END_MESSAGE_MAP()

DumpView::DumpView() : CFormView(kFormId) {}

// Covers a view that never had a window: OnDestroy does not run for it, and its listeners would
// keep a pointer to a deleted view.
DumpView::~DumpView()
{
    detachAllListeners();
}

bool DumpView::initialize()
{
    IKV_ProjectPtr project;
    try {
        project = shellCoreProject();
    } catch (...) {
        // No project: a view without dispatchers.
    }
    return initialize(project);
}

// Subscribes to all dispatchers found before the options dialog opens, so that blocks can queue
// while the user is still choosing. False means Cancel or a failure reported to the user, and the
// listeners have been detached again by then.
bool DumpView::initialize(const IKV_ProjectPtr& project)
{
    m_project = project;
    try {
        enumerateDispatchers(m_allDispatchers);
    } catch (...) {
        // The view goes on with the dispatchers found so far.
    }
    m_shownDirections = {DirectionSend, DirectionReceive, DirectionUser};
    m_chosenDispatchers = m_allDispatchers;
    try {
        registerListeners(m_chosenDispatchers);
    } catch (...) {
        // The options dialog still opens.
    }
    try {
        if (chooseOptions())
            return true;
    } catch (const std::exception& error) {
        AfxMessageBox(error.what(), MB_ICONERROR);
    }
    // Detached before unsubscribing, so a dispatcher that cannot be unsubscribed no longer reaches
    // this view.
    detachAllListeners();
    try {
        unregisterListeners(m_chosenDispatchers);
    } catch (...) {
        // The view is discarded either way.
    }
    return false;
}

// Changes the view only on OK and returns false otherwise. Exceptions are left to the callers,
// initialize and OnDumpOptions, which show their text.
bool DumpView::chooseOptions()
{
    KavrelDumpOptionDlg dialog;
    dialog.setView(this);
    INT_PTR answer = IDCANCEL;
    {
        // The dialog's list views need their window class.
        AfxInitCommonControls();
        const Zfw::Mfc::ResSwitcher resources;
        answer = dialog.DoModal();
    }
    if (answer != IDOK)
        return false;
    applyOptions(dialog.chosenDispatchers(), dialog.chosenFilters());
    return true;
}

bool DumpView::createView(CWnd* parent)
{
    const Zfw::Mfc::ResSwitcher resources;
    CRect client;
    parent->GetClientRect(&client);
    if (!Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, parent, kFormId, nullptr))
        return false;
    // Called directly, so the edit control is configured and attached by the time createView
    // returns true.
    OnInitialUpdate();
    return true;
}

void DumpView::OnInitialUpdate()
{
    // A zero size leaves the form itself nothing to scroll; the edit control fills the client
    // area.
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    // CreateSolidBrush needs an object without a handle, so a brush from an earlier call goes
    // first.
    m_backgroundBrush.DeleteObject();
    m_backgroundBrush.CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    const ztk::string iniPath = getDumpIniPath();
    SECEditLangConfigReader* reader = new SECEditLangConfigIniReader(iniPath.c_str());
    SECEditLangConfigWriter* writer = new SECEditLangConfigIniWriter(iniPath.c_str());
    SECEditLangConfig::RegisterLanguage(kLanguage, reader, writer);
    reader->Release();
    writer->Release();
    SECEdit* model = m_editCtrl.GetEditModel();
    model->SetLanguage(kLanguage);
    // Read-only concerns the user: flush and OnDumpClear still change the text through the model.
    model->SetReadOnly(TRUE);
    model->SetUndoEnabled(FALSE);
    m_editCtrl.AttachControl(this, kEditId, WS_EX_CLIENTEDGE);
    CFormView::OnInitialUpdate();
    // The posted size of 0 by 0 does no harm, because OnSize reads the real client rectangle and
    // fits the edit control to it.
    PostMessage(WM_SIZE, SIZE_RESTORED, 0);
    // Blocks that came while the set-up dialog was open are shown now.
    const ztk::single_lock lock(m_viewLock, true);
    // armFlushLocked does nothing without a window, so no earlier call can have set a timer for
    // these blocks.
    if (!m_pending.empty())
        armFlushLocked();
}

// Names dump.ini in the folder of the module that holds this code, which need not be the
// program's: C:\App\x.dll gives C:\App\dump.ini. A path without a slash gives the bare file name.
ztk::string DumpView::getDumpIniPath()
{
    HMODULE module = nullptr;
    // The function's own address selects the module. The reference count stays unchanged, so no
    // FreeLibrary is due.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&DumpView::getDumpIniPath), &module);
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    ztk::string folder(path, length);
    const size_t slash = folder.find_last_of("\\/");
    folder = slash == std::string::npos ? ztk::string() : ztk::string(folder.substr(0, slash + 1));
    return folder + "dump.ini";
}

// The caller must hold m_viewLock, which guards m_flushArmed and m_pending. Once armed, further
// calls return at once until flush clears the flag, so a burst of 100 blocks needs one timer and
// not 100.
void DumpView::armFlushLocked()
{
    if (m_flushArmed || !::IsWindow(m_hWnd))
        return;
    m_flushArmed = true;
    // A timer can be set only by the thread that owns the window. Another thread posts a message
    // instead, which does not wait for the GUI thread, and WindowProc then sets the timer.
    if (GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId())
        SetTimer(kFlushTimer, 1, nullptr);
    else
        ::PostMessageA(m_hWnd, kArmFlushMessage, 0, 0);
}

LRESULT DumpView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MID_DUMP_OPEN_OPTIONDLG) {
        OnDumpOptions();
        return 0;
    }
    if (message == kArmFlushMessage) {
        // armFlushLocked has already set m_flushArmed before posting; only the timer was still to
        // be set.
        SetTimer(kFlushTimer, 1, nullptr);
        return 0;
    }
    return CFormView::WindowProc(message, wParam, lParam);
}

BOOL DumpView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID == MID_DUMP_OPTIONS || nID == MID_DUMP_CLEAR) {
        // MFC defines this code as an unsigned -1, while nCode is signed, hence the cast.
        if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
            return TRUE;
        }
        if (nCode == CN_COMMAND) {
            // With pHandlerInfo set, MFC only asks whether a handler exists, so TRUE is returned
            // without running the command.
            if (!pHandlerInfo) {
                if (nID == MID_DUMP_OPTIONS)
                    OnDumpOptions();
                else
                    OnDumpClear();
            }
            return TRUE;
        }
    }
    return CFormView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void DumpView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kFlushTimer)
        flush();
    else
        CFormView::OnTimer(nIDEvent);
}

// Runs on the window's thread when the timer fires. It takes the whole queue under the lock but
// formats and inserts after releasing it, so a thread adding blocks waits for the sort and swap,
// not for the edit control.
void DumpView::flush()
{
    std::vector<DumpEntryPtr> batch;
    {
        const ztk::single_lock lock(m_viewLock, true);
        // Reset under the same lock as the swap: a block queued afterwards finds the flag clear
        // and arms the next flush, so it cannot be stranded. The timer would repeat, so it is
        // stopped here as well.
        m_flushArmed = false;
        KillTimer(kFlushTimer);
        sortPending();
        batch.swap(m_pending);
    }
    ztk::string texts;
    for (const DumpEntryPtr& entry : batch)
        texts += formatEntry(*entry);
    SECEdit* model = m_editCtrl.GetEditModel();
    const int excess = excessLines(model->GetLineCount(), batch.size());
    if (excess > 0)
        model->DeleteText(0, 0, excess, 0);
    // One insert for the batch: the same text as one per block, one repaint.
    model->InsertText(model->GetLastLine(), 0, texts.c_str());
    // Moves to the end so that the newest lines show; without a controller the text is still
    // added.
    if (SECEditController* controller = m_editCtrl.GetSECEditController())
        controller->DocumentEnd();
}

// Deletes up to the start of the last line, normally the empty one after the final CR LF. Blocks
// still in m_pending are kept and appear with the next flush.
void DumpView::OnDumpClear()
{
    SECEdit* model = m_editCtrl.GetEditModel();
    model->DeleteText(0, 0, model->GetLastLine(), 0);
}

void DumpView::OnDumpOptions()
{
    try {
        chooseOptions();
    } catch (const std::exception& error) {
        // A dispatcher that cannot be subscribed (disconnected since) leaves the view as it is.
        AfxMessageBox(error.what(), MB_ICONERROR);
    }
}

void DumpView::OnSize(UINT nType, int cx, int cy)
{
    CFormView::OnSize(nType, cx, cy);
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    // WM_SIZE also arrives while the form is being created, before OnInitialUpdate has attached
    // the edit control.
    if (!::IsWindow(m_hWnd) || !::IsWindow(m_editCtrl.m_hWnd))
        return;
    CRect client;
    GetClientRect(&client);
    // A minimised window has an empty client area; the control then keeps its last size.
    if (!client.IsRectEmpty())
        m_editCtrl.MoveWindow(&client);
}

HBRUSH DumpView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (pWnd && pWnd->GetDlgCtrlID() == static_cast<int>(kEditId)) {
        pDC->SetBkColor(GetSysColor(COLOR_WINDOW));
        // Windows paints with this brush after the return and does not take it over, so it is a
        // member that lives until OnDestroy.
        return static_cast<HBRUSH>(m_backgroundBrush.GetSafeHandle());
    }
    return CFormView::OnCtlColor(pDC, pWnd, nCtlColor);
}

// Shuts the input off before emptying the queue. In the other order a dispatcher's thread could
// add a block after the clear and arm a flush for a window that is going away.
void DumpView::OnDestroy()
{
    KillTimer(kFlushTimer);
    detachAllListeners();
    for (const DispatcherDataPtr& record : m_chosenDispatchers) {
        // Each dispatcher gets a list of its own, so one that throws does not keep the others from
        // being unsubscribed.
        DispatcherList one{record};
        try {
            unregisterListeners(one);
        } catch (...) {
            // The view goes anyway; its listeners are detached.
        }
    }
    {
        const ztk::single_lock lock(m_viewLock, true);
        m_pending.clear();
        m_flushArmed = false;
    }
    m_backgroundBrush.DeleteObject();
    CFormView::OnDestroy();
}

// Like the edit commands below, this goes to the control's controller and does nothing when there
// is none.
void DumpView::OnEditCopy()
{
    if (SECEditController* controller = m_editCtrl.GetSECEditController())
        controller->EditCopy();
}

void DumpView::OnEditPaste()
{
    if (SECEditController* controller = m_editCtrl.GetSECEditController())
        controller->EditPaste();
}

void DumpView::OnEditUndo()
{
    if (SECEditController* controller = m_editCtrl.GetSECEditController())
        controller->EditUndo();
}

void DumpView::OnEditRedo()
{
    if (SECEditController* controller = m_editCtrl.GetSECEditController())
        controller->EditRedo();
}

// Without a controller the menu item's state is left as it was.
void DumpView::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
    if (SECEditController* controller = m_editCtrl.GetSECEditController())
        controller->OnUpdateEditCopy(pCmdUI);
}

void DumpView::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    if (SECEditController* controller = m_editCtrl.GetSECEditController())
        controller->OnUpdateEditPaste(pCmdUI);
}

void DumpView::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
    if (SECEditController* controller = m_editCtrl.GetSECEditController())
        controller->OnUpdateEditUndo(pCmdUI);
}

void DumpView::OnUpdateEditRedo(CCmdUI* pCmdUI)
{
    if (SECEditController* controller = m_editCtrl.GetSECEditController())
        controller->OnUpdateEditRedo(pCmdUI);
}

// Cut stays disabled whatever is selected, because the text is read-only.
void DumpView::OnUpdateEditCut(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FALSE);
}

} // namespace Dump

/*
 * Sends typed lines to a command worker and shows the text that comes back in an output of bounded
 * length. Prints may arrive on any thread: queuePrint stores them under m_pendingLock and gets a
 * timer armed on the GUI thread, and OnTimer moves the waiting burst into the output. The output
 * of executed lines comes as a window message instead and is appended at once. Both paths share
 * the trimming and m_changedAt, which spaces the flushes. The window has to be created first,
 * since OnInitialUpdate attaches the controls, loads the history and builds the worker.
 */
#include "TerminalCtrlView.h"

#include "CommandParser.h"
#include "ConsoleIds.h"
#include "ConsoleResources.h"
#include "MenuMaps.h"
#include "ModuleState.h"

#include "FrameCommon/Project.h"
#include "ztk/single_lock.h"

#include <afxdlgs.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace Console {

namespace {

const char kHistorySection[] = "Command History";
const char kHistoryCount[] = "Total Commands";
const char kHistoryEntry[] = "Command %d";
// Labels and patterns alternate, each ended by a NUL. The list itself ends with two: the one
// written here and the literal's own terminator.
const char kBrowseFilter[] = "Kavrel Files (*.txt,*.bin,*.hex)\0*.txt;*.bin;*.hex\0All Files (*.*)\0*.*\0";
const char kTitleTail[] = " - Command Console";

constexpr UINT kEditCopy = 57634;
constexpr UINT kEditPaste = 57637;
constexpr UINT kEditCut = 57635;
constexpr UINT kEditUndo = 57643;

int countLineBreaks(const CString& text)
{
    int count = 0;
    // Steps over both characters of a break, so "a\r\nb\r\n" counts 2. A lone "\n" is not counted.
    for (int at = text.Find("\r\n"); at >= 0; at = text.Find("\r\n", at + 2))
        ++count;
    return count;
}

// Turns a window's drawing off for the scope; it is invalidated, to be drawn once, afterwards.
class OutputRedrawPause {
public:
    explicit OutputRedrawPause(CWnd& window) : m_window(window.GetSafeHwnd())
    {
        ::SendMessageW(m_window, WM_SETREDRAW, FALSE, 0);
    }
    ~OutputRedrawPause()
    {
        ::SendMessageW(m_window, WM_SETREDRAW, TRUE, 0);
        ::RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    }
    OutputRedrawPause(const OutputRedrawPause&) = delete;
    OutputRedrawPause& operator=(const OutputRedrawPause&) = delete;

private:
    HWND m_window;
};

CSize clientSize(CWnd& window)
{
    CRect client;
    window.GetClientRect(&client);
    return client.Size();
}

} // namespace

// The range macros include both end ids, hence the minus one: without it a range would also claim
// the id that follows its last entry.
BEGIN_MESSAGE_MAP(TerminalCtrlView, CFormView)
    ON_WM_SIZE()
    ON_WM_CTLCOLOR()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_COMMAND_RANGE(MID_MENU_PROJECT_START, MID_MENU_PROJECT_START + kMenuRangeCount - 1, OnProjectCommand)
    ON_UPDATE_COMMAND_UI_RANGE(MID_MENU_PROJECT_START, MID_MENU_PROJECT_START + kMenuRangeCount - 1,
                               OnUpdateProjectCommand)
    ON_COMMAND_RANGE(MID_MENU_COMPONENT_START, MID_MENU_COMPONENT_START + kMenuRangeCount - 1, OnComponentCommand)
    ON_UPDATE_COMMAND_UI_RANGE(MID_MENU_COMPONENT_START, MID_MENU_COMPONENT_START + kMenuRangeCount - 1,
                               OnUpdateComponentCommand)
    ON_COMMAND_RANGE(MID_MENU_COMMAND_START, MID_MENU_COMMAND_START + kMenuRangeCount - 1, OnConsoleCommand)
    ON_UPDATE_COMMAND_UI_RANGE(MID_MENU_COMMAND_START, MID_MENU_COMMAND_START + kMenuRangeCount - 1, OnUpdateEnabled)
    ON_COMMAND(MID_CONSOLE_RECEIVEPRINT, OnReceivePrint)
    ON_UPDATE_COMMAND_UI(MID_CONSOLE_RECEIVEPRINT, OnUpdateReceivePrint)
    ON_COMMAND(MID_CONSOLE_CLEARLOG, OnClearLog)
    ON_UPDATE_COMMAND_UI(MID_CONSOLE_CLEARLOG, OnUpdateEnabled)
    ON_COMMAND(MID_CONSOLE_LOGSETTING, OnLogSetting)
    ON_UPDATE_COMMAND_UI(MID_CONSOLE_LOGSETTING, OnUpdateEnabled)
    ON_BN_CLICKED(IDC_CONSOLE_OPTIONS, OnOptions)
    ON_COMMAND(kEditCopy, OnEditCopy)
    ON_UPDATE_COMMAND_UI(kEditCopy, OnUpdateEditCopy)
    ON_COMMAND(kEditPaste, OnEditPaste)
    ON_UPDATE_COMMAND_UI(kEditPaste, OnUpdateEditPaste)
    ON_COMMAND(kEditCut, OnEditCut)
    ON_UPDATE_COMMAND_UI(kEditCut, OnUpdateEditCut)
    ON_COMMAND(kEditUndo, OnEditUndo)
    ON_UPDATE_COMMAND_UI(kEditUndo, OnUpdateEditUndo)
    ON_BN_CLICKED(IDC_CONSOLE_GO, OnGo)
    ON_BN_CLICKED(IDC_CONSOLE_BROWSE, OnBrowse)
END_MESSAGE_MAP()

TerminalCtrlView::TerminalCtrlView() : CFormView(kTemplateId), m_title("Command Console")
{
    m_completionEdit.setOwner(this);
}

TerminalCtrlView::~TerminalCtrlView()
{
    try {
        m_data.detachListener();
    } catch (...) {
        // The filter may be gone with the core.
    }
    // A print the core still delivers goes nowhere from now on.
    if (m_listener)
        m_listener->detachView();
    // The worker goes before the command view, because it was built with a raw pointer to that
    // view.
    m_worker.reset();
    m_commandView.reset();
}

// ---- creation and binding ----

bool TerminalCtrlView::createView(CWnd* parent)
{
    if (!Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, kTemplateId, nullptr))
        return false;
    // No frame window sends this message here, so the view sends it to itself. The send is
    // synchronous: OnInitialUpdate has run, and the controls and the worker exist, when createView
    // returns.
    SendMessage(WM_INITIALUPDATE);
    return true;
}

void TerminalCtrlView::destroyView()
{
    if (m_hWnd)
        DestroyWindow();
    // The window has to go first, because OnDestroy still uses the members. The view must have
    // been made with new, and the caller's pointer is dead after this call.
    delete this;
}

bool TerminalCtrlView::isViewCreated() const
{
    return m_hWnd && ::IsWindow(m_hWnd);
}

void TerminalCtrlView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONSOLE_COMMAND, m_commandInput);
    DDX_Control(pDX, IDC_CONSOLE_OUTPUT, m_output);
    DDX_Control(pDX, IDC_CONSOLE_OPTIONS, m_optionsButton);
    DDX_Control(pDX, IDC_CONSOLE_GO, m_goButton);
    DDX_Control(pDX, IDC_CONSOLE_BROWSE, m_browseButton);
}

void TerminalCtrlView::OnInitialUpdate()
{
    // A second WM_INITIALUPDATE must not subclass the edit field again, load the history twice or
    // replace a worker that may be busy.
    if (m_initialised)
        return;
    m_initialised = true;
    // The base call runs DoDataExchange, which attaches the control members to their windows;
    // everything below that touches a control relies on it.
    CFormView::OnInitialUpdate();
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    m_outputBrush.CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
    loadHistory();
    // The first child of an editable combo box is its edit field. Subclassing it lets
    // m_completionEdit receive the field's messages, and the edit commands below are sent to it.
    if (CWnd* field = m_commandInput.GetWindow(GW_CHILD))
        m_completionEdit.SubclassWindow(field->GetSafeHwnd());
    m_completionEdit.LimitText(kInputLimit);
    m_commandInput.LimitText(kInputLimit);
    m_output.SetLimitText(kOutputLimit);
    m_commandInput.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))), TRUE);
    m_output.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(ANSI_FIXED_FONT))), TRUE);
    // Both window handles are copied here, so this can't be done in the constructor, where no
    // window exists yet. The worker in turn needs the finished command view.
    m_commandView = std::make_unique<WindowCommandView>(m_data, m_hWnd, m_output.GetSafeHwnd());
    m_worker = std::make_unique<ExecuteCommandTaskGroup>(m_commandView.get());
    // Earlier size messages found the controls unattached and laid out nothing. The zero size sent
    // here does not matter to layout(), which reads the client area itself.
    SendMessage(WM_SIZE, SIZE_RESTORED, 0);
    Invalidate(TRUE);
    UpdateWindow();
}

void TerminalCtrlView::attachComponent(const IKV_ElectronicComponentPtr& component)
{
    if (!component)
        return;
    // Up to the next check nothing has been changed, so a component without a project leaves an
    // earlier binding as it was.
    const IKV_ProjectObjectPtr projectObject(component);
    IKV_ProjectPtr project;
    if (!projectObject || FAILED(projectObject->get_Project(&project)) || !project)
        return;
    m_data.setCurrentProject(project);
    m_data.setCurrentComponent(component);
    // Without the clearing, binding another component would go on offering the previous one's
    // commands as completions.
    m_data.clearWords();
    for (const IKV_CommandPtr& command : TerminalData::listConsoleCommands(component))
        m_data.addWord(TerminalData::commandName(command));
    for (const char* word : {"Batch", "Echo", "SetProperty", "GetProperty", "AddProperty", "GetAllProperties"})
        m_data.addWord(_bstr_t(word));
    if (!replaceListener())
        return;
    m_title = ztk::string(ansiText(m_data.currentComponentName()).c_str()) + kTitleTail;
    setConsoleTitle(m_title);
}

bool TerminalCtrlView::replaceListener()
{
    // The new listener is made before the old one is let go, so a failure here keeps the old one
    // working.
    ATL::CComPtr<PrintListener> listener = PrintListener::create(this);
    if (!listener)
        return false;
    // The core may still hold the old listener; once detached, it no longer passes prints to this
    // view, which would otherwise show them twice.
    if (m_listener)
        m_listener->detachView();
    m_listener = listener;
    m_data.setListener(listener->asListener());
    if (m_receivePrint)
        m_data.attachListener();
    return true;
}

void TerminalCtrlView::setConsoleTitle(const ztk::string& title)
{
    m_title = title;
    if (m_worksheet)
        m_worksheet->setTitle(title);
}

std::vector<std::string> TerminalCtrlView::completionWords() const
{
    std::vector<std::string> words;
    for (const _bstr_t& word : const_cast<TerminalData&>(m_data).words())
        words.push_back(ansiText(word));
    return words;
}

// ---- layout and painting ----

void TerminalCtrlView::OnSize(UINT type, int cx, int cy)
{
    CFormView::OnSize(type, cx, cy);
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    layout();
}

void TerminalCtrlView::layout()
{
    // WM_SIZE already arrives while the form is being created, before the controls are attached.
    if (!m_hWnd || !m_output.m_hWnd || !m_commandInput.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    const int width = client.Width();
    const int height = client.Height();
    const CSize options = clientSize(m_optionsButton);
    const CSize go = clientSize(m_goButton);
    const CSize browse = clientSize(m_browseButton);
    m_output.MoveWindow(4, options.cy + 6, width - 8, height - options.cy - 10, TRUE);
    // The combo takes the width the buttons leave. With a client width of 400 and buttons of 60
    // (options), 30 (go) and 20 (browse) it gets 400 - 110 - 14 = 276 and ends at 280; browse then
    // starts at 282, go at 304 and options at 336, ending at 396, which leaves the same margin of
    // 4 as on the left.
    m_commandInput.MoveWindow(4, 6, width - (options.cx + go.cx + browse.cx) - 14, clientSize(m_commandInput).cy, TRUE);
    const int comboWidth = clientSize(m_commandInput).cx;
    m_browseButton.MoveWindow(comboWidth + 6, 4, browse.cx, browse.cy, TRUE);
    m_goButton.MoveWindow(comboWidth + browse.cx + 8, 4, go.cx, go.cy, TRUE);
    m_optionsButton.MoveWindow(comboWidth + browse.cx + go.cx + 10, 4, options.cx, options.cy, TRUE);
}

HBRUSH TerminalCtrlView::OnCtlColor(CDC* dc, CWnd* window, UINT kind)
{
    // The control is told by its id and not by the kind, since a read-only edit asks for its
    // colours as a static control does and would be painted grey. The text background and the
    // brush use the same system colour, or the text would stand in boxes.
    if (window && window->GetDlgCtrlID() == IDC_CONSOLE_OUTPUT && m_outputBrush.GetSafeHandle()) {
        dc->SetBkColor(::GetSysColor(COLOR_WINDOW));
        return static_cast<HBRUSH>(m_outputBrush.GetSafeHandle());
    }
    return CFormView::OnCtlColor(dc, window, kind);
}

void TerminalCtrlView::OnDestroy()
{
    // The child windows still exist while WM_DESTROY is handled by their parent; later the combo
    // could no longer be read.
    saveHistory();
    KillTimer(kFlushTimer);
    if (m_worker)
        m_worker->cancelAllTasks();
    ::Sleep(5);
    CFormView::OnDestroy();
}

void TerminalCtrlView::PostNcDestroy()
{
    m_outputBrush.DeleteObject();
}

// ---- prints and output ----

void TerminalCtrlView::queuePrint(const _bstr_t& text)
{
    // Converted before the lock is taken, so other printing threads wait only for the queue
    // itself.
    std::string converted = ansiText(text);
    const HWND window = m_hWnd;
    bool arm = false;
    {
        const ztk::single_lock guard(m_pendingLock, true);
        // The flag is tested and set under the lock, so of several threads printing at once just
        // one requests the timer and the others only queue. Without a window the print stays
        // queued and a later one arms the timer.
        if (!m_timerArmed && window) {
            m_timerArmed = true;
            arm = true;
        }
        m_pendingPrints.push_back(std::move(converted));
        // Only the newest are ever shown.
        if (m_pendingPrints.size() > kMaxPendingPrints)
            m_pendingPrints.pop_front();
    }
    // The lock has been released by now; disarmFlushTimer, reached when arming fails, takes it
    // itself.
    if (!arm)
        return;
    // A timer belongs to its window's thread: another thread asks that one to set it.
    if (::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId())
        armFlushTimer();
    else if (!::PostMessageW(window, printsPendingMessage(), 0, 0))
        disarmFlushTimer();
}

size_t TerminalCtrlView::pendingPrintCount()
{
    const ztk::single_lock guard(m_pendingLock, true);
    return m_pendingPrints.size();
}

UINT TerminalCtrlView::printsPendingMessage()
{
    static const UINT message = ::RegisterWindowMessageW(L"KavrelConsolePrintsPending");
    return message;
}

void TerminalCtrlView::armFlushTimer()
{
    // If the flag stayed set after a failure, no later print would try to arm the timer and the
    // queue would never be shown.
    if (!SetTimer(kFlushTimer, 1, nullptr))
        disarmFlushTimer();
}

void TerminalCtrlView::disarmFlushTimer()
{
    const ztk::single_lock guard(m_pendingLock, true);
    m_timerArmed = false;
}

void TerminalCtrlView::OnTimer(UINT_PTR id)
{
    if (id != kFlushTimer) {
        CFormView::OnTimer(id);
        return;
    }
    // A flush makes one change of the output, the cut of the oldest lines or the prints, never
    // both, and changes come at most once a frame: prints that come sooner wait and go in with
    // the next ones. After a cut the output's last lines are as they were; the prints follow a
    // frame later, uncut.
    const auto sinceChange = std::chrono::steady_clock::now() - m_changedAt;
    if (sinceChange < std::chrono::milliseconds(kFrameMs)) {
        // Setting a timer with the same id replaces the running one. If the last change was 5.3 ms
        // ago, 10.7 ms of the frame remain and are rounded up to 11, so the timer is not asked to
        // fire early. m_timerArmed stays true meanwhile, so new prints just join the queue.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::milliseconds(kFrameMs) - sinceChange);
        if (!SetTimer(kFlushTimer, static_cast<UINT>(std::max<long long>(1, wait.count())), nullptr))
            disarmFlushTimer();
        return;
    }
    // The flag is tested first, so a flush that follows a cut always goes on to the prints: a
    // steady stream can't put them off again and again by causing one cut after another.
    if (!m_trimmedLastFlush && trimOutput(pendingLineBreaks())) {
        m_trimmedLastFlush = true;
        if (!SetTimer(kFlushTimer, kFrameMs, nullptr))
            disarmFlushTimer();
        return;
    }
    m_trimmedLastFlush = false;
    std::string burst;
    {
        // Emptying the queue and clearing the flag belong under one lock. A print queued before it
        // is part of this burst, and one queued after it finds the flag clear and arms a new
        // timer; if they were apart, a print could be left waiting with no timer.
        const ztk::single_lock guard(m_pendingLock, true);
        KillTimer(kFlushTimer);
        m_timerArmed = false;
        size_t length = 0;
        for (const std::string& text : m_pendingPrints)
            length += text.size();
        burst.reserve(length);
        for (const std::string& text : m_pendingPrints)
            burst += text;
        m_pendingPrints.clear();
    }
    // Done outside the lock, so that printing threads don't wait for the edit control.
    appendText(CString(burst.c_str()));
}

int TerminalCtrlView::pendingLineBreaks()
{
    const ztk::single_lock guard(m_pendingLock, true);
    int breaks = 0;
    for (const std::string& text : m_pendingPrints)
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
            ++breaks;
    return breaks;
}

bool TerminalCtrlView::trimOutput(int incoming)
{
    if (!m_output.m_hWnd)
        return false;
    const int lines = m_output.GetLineCount();
    if (incoming + lines < kTrimAtLines)
        return false;
    const int cut = m_output.LineIndex(incoming + lines - kKeptLines);
    if (cut <= 0)
        return false;
    int start = 0;
    int end = 0;
    m_output.GetSel(start, end);
    m_changedAt = std::chrono::steady_clock::now();
    const OutputRedrawPause pause(m_output);
    m_output.SetSel(0, cut, TRUE);
    m_output.ReplaceSel("");
    // The user's selection keeps its text; otherwise the output shows its last lines, as before.
    if (start != end) {
        // Positions move back by the length cut off and stop at 0. With a cut of 1100, a selection
        // from 1000 to 1200 becomes 0 to 100: the part that survives stays selected.
        m_output.SetSel(std::max(0, start - cut), std::max(0, end - cut), TRUE);
    } else {
        m_output.SetSel(INT_MAX, INT_MAX, TRUE);
        m_output.SendMessage(EM_SCROLLCARET);
    }
    return true;
}

// Cuts and appends in one go, unlike the timer's flush. The cut comes first and is told how many
// line breaks will follow, so the limit takes the new text into account.
void TerminalCtrlView::appendOutput(const CString& text)
{
    trimOutput(countLineBreaks(text));
    appendText(text);
}

void TerminalCtrlView::appendText(const CString& text)
{
    if (!m_output.m_hWnd)
        return;
    int start = 0;
    int end = 0;
    m_output.GetSel(start, end);
    const int lines = m_output.GetLineCount();
    m_changedAt = std::chrono::steady_clock::now();
    // The append and the selection are made with the control's drawing off; it is drawn once
    // afterwards.
    const OutputRedrawPause pause(m_output);
    // The control scrolls its caret into view after the insertion (ES_AUTOVSCROLL).
    m_output.SetSel(INT_MAX, INT_MAX, TRUE);
    if (!(m_output.GetStyle() & ES_AUTOVSCROLL))
        m_output.SendMessage(EM_SCROLLCARET);
    m_output.ReplaceSel(text);
    // Text was added only at the end, so the old positions still mark the same characters.
    // Scrolling back to them keeps a user who is selecting text from being carried off to the end.
    if (lines != 0 && start != end) {
        m_output.SetSel(start, end, TRUE);
        m_output.SendMessage(EM_SCROLLCARET);
    }
}

BOOL TerminalCtrlView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The id of a registered message is known only at run time, so it is compared here, ahead of
    // the message map.
    if (message == printsPendingMessage()) {
        armFlushTimer();
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    if (message == MID_EXECUTE_COMMAND_OUTPUT || message == MID_EXECUTE_COMMAND_FINISHED) {
        // The sender gives the string away with the message: it is freed here for both messages,
        // even when nothing is shown, and must not be freed by the sender. SysFreeString accepts
        // null.
        BSTR text = reinterpret_cast<BSTR>(lParam);
        if (message == MID_EXECUTE_COMMAND_OUTPUT && wParam == 1 && text)
            appendOutput(CString(ansiText(_bstr_t(text)).c_str()));
        ::SysFreeString(text);
        if (pResult)
            *pResult = 1;
        return TRUE;
    }
    return CFormView::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- command lines and history ----

void TerminalCtrlView::executeCommandLine(const CString& text)
{
    const std::string line(static_cast<const char*>(text));
    // A line without tokens is dropped before it can reach the history or the worker.
    if (CommandParser(line).empty())
        return;
    addToHistory(text);
    UpdateData(FALSE);
    // A line adds at most one entry, so removing one is enough to hold the limit: 100 entries
    // become 101 and the oldest, at index 100, goes.
    if (m_commandInput.GetCount() > kMaxHistory)
        m_commandInput.DeleteString(m_commandInput.GetCount() - 1);
    if (m_worker)
        queueCommandTask(*m_worker, line, m_commandView.get());
    // Changes to the list can disturb the edit field, so the text is put back; it is left fully
    // selected, so that typing replaces it.
    m_commandInput.SetWindowText(text);
    m_commandInput.SetEditSel(0, -1);
    m_completionEdit.SendMessage(EM_SCROLLCARET);
}

BOOL TerminalCtrlView::PreTranslateMessage(MSG* pMsg)
{
    // Return runs the line wherever the focus is in the form, on a button or the output too.
    // Returning TRUE stops the key from also reaching the control or the dialog handling.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        CString text;
        m_commandInput.GetWindowText(text);
        executeCommandLine(text);
        return TRUE;
    }
    return CFormView::PreTranslateMessage(pMsg);
}

void TerminalCtrlView::putCommandText(const CString& text)
{
    m_commandInput.SetWindowText(text);
    m_completionEdit.SetFocus();
    // A position beyond the text is clamped to its end, which puts the caret after the last
    // character with nothing selected.
    m_completionEdit.SetSel(text.GetLength() + 1, text.GetLength() + 1);
    m_completionEdit.SendMessage(EM_SCROLLCARET);
}

void TerminalCtrlView::runCommandText(const CString& text)
{
    putCommandText(text);
    executeCommandLine(text);
}

void TerminalCtrlView::addToHistory(const CString& text)
{
    // The search covers the whole list and ignores case, so "ECHO a" replaces an earlier "echo a".
    // Removing the old entry first moves a repeated line to the top instead of listing it twice.
    const int found = m_commandInput.FindStringExact(-1, text);
    if (found != CB_ERR)
        m_commandInput.DeleteString(found);
    m_commandInput.InsertString(0, text);
}

void TerminalCtrlView::loadHistory()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    const int total = static_cast<int>(app->GetProfileInt(kHistorySection, kHistoryCount, 0));
    // Entry 0 is read first, as saveHistory wrote it. A missing or empty value is skipped, and
    // without a stored count nothing is read.
    for (int i = 0; i < total; ++i) {
        CString key;
        key.Format(kHistoryEntry, i);
        const CString value = app->GetProfileString(kHistorySection, key, "");
        if (!value.IsEmpty())
            m_commandInput.AddString(value);
    }
}

void TerminalCtrlView::saveHistory()
{
    CWinApp* app = AfxGetApp();
    const int count = m_commandInput.m_hWnd ? m_commandInput.GetCount() : CB_ERR;
    if (!app || count == CB_ERR)
        return;
    // The count bounds what loadHistory reads. After a save of 3 entries, a "Command 7" left by a
    // longer history remains stored but is ignored.
    app->WriteProfileInt(kHistorySection, kHistoryCount, count);
    for (int i = 0; i < count; ++i) {
        CString key;
        CString entry;
        key.Format(kHistoryEntry, i);
        m_commandInput.GetLBText(i, entry);
        app->WriteProfileString(kHistorySection, key, entry);
    }
}

// ---- commands ----

BOOL TerminalCtrlView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The combo gets each command first; what it does not handle goes on to the form's own message
    // map.
    if (m_commandInput.m_hWnd && m_commandInput.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFormView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void TerminalCtrlView::OnUpdateProjectCommand(CCmdUI* cmdUI)
{
    const auto entry = entryOfId(m_data.projects(), cmdUI->m_nID, MID_MENU_PROJECT_START);
    cmdUI->Enable(TRUE);
    // An id without a project yields end(), which has to be ruled out before the entry's name is
    // read.
    cmdUI->SetCheck(entry != m_data.projects().end() && ordinalEqual(entry->first, m_data.currentProjectName()));
}

void TerminalCtrlView::OnUpdateComponentCommand(CCmdUI* cmdUI)
{
    const auto entry = entryOfId(m_data.components(), cmdUI->m_nID, MID_MENU_COMPONENT_START);
    cmdUI->Enable(TRUE);
    cmdUI->SetCheck(entry != m_data.components().end() && ordinalEqual(entry->first, m_data.currentComponentName()));
}

void TerminalCtrlView::OnUpdateEnabled(CCmdUI* cmdUI)
{
    cmdUI->Enable(TRUE);
}

void TerminalCtrlView::OnUpdateReceivePrint(CCmdUI* cmdUI)
{
    cmdUI->Enable(TRUE);
    cmdUI->SetCheck(m_receivePrint ? 1 : 0);
}

void TerminalCtrlView::OnReceivePrint()
{
    // Only the listener is switched: prints already queued are still shown. replaceListener reads
    // the flag too, so the choice carries over to the next component bound.
    const bool wasOn = m_receivePrint;
    m_receivePrint = !m_receivePrint;
    try {
        if (wasOn)
            m_data.detachListener();
        else
            m_data.attachListener();
    } catch (...) {
        // The flag keeps its new value.
    }
}

void TerminalCtrlView::OnClearLog()
{
    if (!m_output.m_hWnd)
        return;
    // Clears only what is on display; prints still in the queue appear with the next flush.
    m_output.SetSel(0, -1);
    m_output.SendMessage(EM_SCROLLCARET);
    m_output.ReplaceSel("");
}

void TerminalCtrlView::OnLogSetting()
{
    try {
        if (!componentManager())
            return;
        const ztk::auto_ptr<Zcm::Interface> found = componentManager()->createInterface(FrameCommon::IProject::ID);
        // The project pointer is borrowed from found, which must stay in scope until the dialog
        // call is over.
        auto* project = dynamic_cast<FrameCommon::IProject*>(found.get());
        if (!project)
            return;
        // Window handles carry only 32 significant bits, even in a 64-bit process, so passing one
        // as a long loses nothing.
        if (const IPrintLoggerPtr logger = project->getPrintLogger())
            logger->ShowSetupDialog(HandleToLong(m_hWnd));
    } catch (...) {
        // Log settings report nothing.
    }
}

bool TerminalCtrlView::focusInInput() const
{
    const HWND focus = ::GetFocus();
    return focus && (focus == m_commandInput.m_hWnd || ::IsChild(m_commandInput.m_hWnd, focus));
}

CEdit* TerminalCtrlView::focusedEdit()
{
    const HWND focus = ::GetFocus();
    // With the focus in the combo, the edit to act on is its subclassed inner field, not the combo
    // itself.
    if (focusInInput() && m_completionEdit.m_hWnd)
        return &m_completionEdit;
    if (focus && focus == m_output.m_hWnd)
        return &m_output;
    return nullptr;
}

void TerminalCtrlView::OnEditCopy()
{
    if (CEdit* edit = focusedEdit())
        edit->SendMessage(WM_COPY);
}

void TerminalCtrlView::OnUpdateEditCopy(CCmdUI* cmdUI)
{
    int start = 0;
    int end = 0;
    CEdit* edit = focusedEdit();
    if (edit)
        edit->GetSel(start, end);
    cmdUI->Enable(edit && start != end);
}

void TerminalCtrlView::OnEditPaste()
{
    // Paste, cut and undo act on the input alone; only copy also works on the output.
    if (focusInInput())
        m_completionEdit.SendMessage(WM_PASTE);
}

void TerminalCtrlView::OnUpdateEditPaste(CCmdUI* cmdUI)
{
    // Windows offers CF_TEXT for Unicode text on the clipboard as well, by converting it.
    cmdUI->Enable(focusInInput() && ::IsClipboardFormatAvailable(CF_TEXT));
}

void TerminalCtrlView::OnEditCut()
{
    if (focusInInput())
        m_completionEdit.SendMessage(WM_CUT);
}

void TerminalCtrlView::OnUpdateEditCut(CCmdUI* cmdUI)
{
    int start = 0;
    int end = 0;
    // Without the focus in the input both positions stay 0, which reads as an empty selection.
    if (focusInInput())
        m_completionEdit.GetSel(start, end);
    cmdUI->Enable(focusInInput() && start != end);
}

void TerminalCtrlView::OnEditUndo()
{
    if (focusInInput())
        m_completionEdit.SendMessage(EM_UNDO);
}

void TerminalCtrlView::OnUpdateEditUndo(CCmdUI* cmdUI)
{
    cmdUI->Enable(focusInInput() && m_completionEdit.SendMessage(EM_CANUNDO) != 0);
}

void TerminalCtrlView::OnGo()
{
    CString text;
    m_commandInput.GetWindowText(text);
    executeCommandLine(text);
}

void TerminalCtrlView::OnBrowse()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    // The dialog's constructor expects a filter separated by "|"; the structure takes the
    // NUL-separated form directly, and has to be given it before DoModal.
    dialog.m_ofn.lpstrFilter = kBrowseFilter;
    if (dialog.DoModal() != IDOK)
        return;
    CString text;
    m_commandInput.GetWindowText(text);
    // The path is added at the end of the line, not at the caret, and quoted because it may
    // contain spaces: "Echo" becomes Echo "C:\my file.txt" with a trailing space, ready for more
    // arguments. The line is not run.
    text += " \"" + dialog.GetPathName() + "\" ";
    putCommandText(text);
}

} // namespace Console

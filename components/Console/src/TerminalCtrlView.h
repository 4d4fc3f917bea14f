// The form of every console worksheet: the command input (history and completion), the "...",
// "Go" and "Options" buttons and the read-only output that shows the board's prints and the
// output of the lines the user runs. One view serves one electronic component; its lines run on
// its own command worker.
#pragma once

#include <afxwin.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "CACEdit.h"
#include "CommandView.h"
#include "ExecuteCommandTask.h"
#include "MenuEdit.h"
#include "PrintListener.h"
#include "TerminalData.h"
#include "Zfw/Mfc/Worksheet.h"
#include "ztk/crit_sect.h"
#include "ztk/string.h"

namespace Console {

class TerminalCtrlView : public CFormView, public PrintSink, public CompletionOwner {
public:
    static constexpr UINT kTemplateId = 2013;
    static constexpr UINT_PTR kFlushTimer = 911;
    // A flush that trims the output leaves the prints to the flush a frame later.
    static constexpr UINT kFrameMs = 16;
    static constexpr size_t kMaxPendingPrints = 4001;
    static constexpr int kTrimAtLines = 4400;
    static constexpr int kKeptLines = 4000;
    static constexpr UINT kOutputLimit = 410000;
    static constexpr int kInputLimit = 10000;
    static constexpr int kMaxHistory = 100;

    TerminalCtrlView();
    ~TerminalCtrlView() override;

    // The hooks of the view wrapper: the form as a child of the parent (id 2013), the view's
    // deletion, and whether its window exists.
    bool createView(CWnd* parent);
    void destroyView();
    bool isViewCreated() const;

    // The worksheet whose title the view sets; set before attachComponent.
    void setWorksheet(Zfw::Mfc::Worksheet* worksheet) { m_worksheet = worksheet; }
    // Binds the view to the component: current project and component, completion words, a new
    // print listener (attached while receive print is on), the title. A component without a
    // project leaves the view unbound; a refusing print filter raises std::runtime_error.
    void attachComponent(const IKV_ElectronicComponentPtr& component);
    void setConsoleTitle(const ztk::string& title);
    const ztk::string& consoleTitle() const { return m_title; }

    TerminalData& terminalData() { return m_data; }
    bool receivesPrints() const { return m_receivePrint; }

    // From the print listener, on any thread: queued under the pending lock and shown with the
    // burst it arrives in, when the flush timer fires on the GUI thread.
    void queuePrint(const _bstr_t& text) override;
    // The prints queued and not yet shown.
    size_t pendingPrintCount();
    // Appends at the end of the output, trimming its oldest lines and keeping a selection.
    void appendOutput(const CString& text);

    // Queues the line on the command worker (nothing for a line without tokens).
    void executeCommandLine(const CString& text);
    // Sets the input's text, focused, caret after its end; runCommandText also runs it.
    void putCommandText(const CString& text);
    void runCommandText(const CString& text);

    void addToHistory(const CString& text);
    void loadHistory();
    void saveHistory();

    CComboBox& commandCombo() override { return m_commandInput; }
    std::vector<std::string> completionWords() const override;
    CEdit& output() { return m_output; }

    // The commands of the menus and the Options popup.
    void OnReceivePrint();
    void OnClearLog();
    void OnLogSetting();
    void OnOptions();
    void OnProjectCommand(UINT id);
    void OnComponentCommand(UINT id);
    void OnConsoleCommand(UINT id);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The wrapper deletes the view: only the brush goes with the window.
    void PostNcDestroy() override;
    void OnDraw(CDC*) override {}

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnUpdateProjectCommand(CCmdUI* cmdUI);
    afx_msg void OnUpdateComponentCommand(CCmdUI* cmdUI);
    afx_msg void OnUpdateEnabled(CCmdUI* cmdUI);
    afx_msg void OnUpdateReceivePrint(CCmdUI* cmdUI);
    afx_msg void OnEditCopy();
    afx_msg void OnUpdateEditCopy(CCmdUI* cmdUI);
    afx_msg void OnEditPaste();
    afx_msg void OnUpdateEditPaste(CCmdUI* cmdUI);
    afx_msg void OnEditCut();
    afx_msg void OnUpdateEditCut(CCmdUI* cmdUI);
    afx_msg void OnEditUndo();
    afx_msg void OnUpdateEditUndo(CCmdUI* cmdUI);
    afx_msg void OnGo();
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    // Asks the view's thread to arm the flush timer (posted by a print from another thread).
    static UINT printsPendingMessage();
    void armFlushTimer();
    void disarmFlushTimer();
    // Cuts the oldest lines of the output so that it keeps kKeptLines once `incoming` more line
    // breaks come, when that many would reach kTrimAtLines; the user's selection moves with its
    // text. False when nothing was cut.
    bool trimOutput(int incoming);
    void appendText(const CString& text);
    int pendingLineBreaks();
    void layout();
    // A new listener for this view, stored in the model (attached while receive print is on);
    // false when none could be made.
    bool replaceListener();
    // The input's edit field or the output, when it has the focus.
    CEdit* focusedEdit();
    bool focusInInput() const;
    // The line and the parameter dialog of a component's console command.
    void runConsoleCommand(const IKV_CommandPtr& command);

    TerminalData m_data;
    CComboBox m_commandInput;
    MenuEdit m_output;
    CButton m_optionsButton;
    CButton m_goButton;
    CButton m_browseButton;
    CACEdit m_completionEdit;
    CBrush m_outputBrush;
    Zfw::Mfc::Worksheet* m_worksheet = nullptr;
    ztk::string m_title;
    bool m_receivePrint = true;
    bool m_initialised = false;

    ztk::crit_sect m_pendingLock;
    bool m_timerArmed = false;
    // The last flush cut the output: the next one appends without cutting.
    bool m_trimmedLastFlush = false;
    // When the output last changed; prints flush at most once a frame.
    std::chrono::steady_clock::time_point m_changedAt;
    std::deque<std::string> m_pendingPrints;

    ATL::CComPtr<PrintListener> m_listener;
    std::unique_ptr<WindowCommandView> m_commandView;
    std::unique_ptr<ExecuteCommandTaskGroup> m_worker;
};

} // namespace Console

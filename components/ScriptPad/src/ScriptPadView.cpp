/*
 * Runs the editor's text as a script off the GUI thread and reports a failure. The execute command
 * arrives in OnCmdMsg and becomes a task in the group that OnCreate made; the result comes back as
 * MID_EXECUTE_FINISHED, which WindowProc takes before the message map sees it. There is no group
 * before OnCreate or after the release, so the methods test m_tasks first.
 */
#include "ScriptPadView.h"

#include "ModuleState.h"
#include "ScriptPadController.h"
#include "ScriptPadDocument.h"
#include "ScriptPadIds.h"

#include <thread>

namespace ScriptPad {

namespace {

constexpr UINT kUntitledString = 45500;

std::wstring wideText(const CString& text)
{
    // With length -1 the size counts the terminating null: "Dim" gives 4, so the string gets 3
    // characters and the second call writes the null over the string's own terminator. A size of 0
    // (failure) or 1 (empty text) gives an empty string.
    const int size = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1)
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), size);
    return wide;
}

} // namespace

BEGIN_MESSAGE_MAP(ScriptPadView, EditPanes::EditorView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

ScriptPadView::ScriptPadView(ScriptPadDocument& document, Zfw::Mfc::Worksheet* frame) : EditorView(document, frame) {}

ScriptPadView::~ScriptPadView()
{
    releaseTasks();
}

SECEditController* ScriptPadView::CreateController()
{
    return new ScriptPadController(componentManager());
}

CString ScriptPadView::untitledText() const
{
    char text[64] = "Untitled";
    // GetModuleHandle finds the DLL only if it is already loaded; otherwise the buffer keeps
    // "Untitled".
    if (HMODULE kit = ::GetModuleHandleA("secedit.dll"))
        ::LoadStringA(kit, kUntitledString, text, sizeof text);
    return text;
}

int ScriptPadView::OnCreate(LPCREATESTRUCTA lpcs)
{
    if (EditorView::OnCreate(lpcs) == -1)
        return -1;
    m_tasks = new AsyncExecuteTaskGroup(m_hWnd);
    return 0;
}

void ScriptPadView::OnDestroy()
{
    releaseTasks();
    EditorView::OnDestroy();
}

void ScriptPadView::releaseTasks()
{
    // Both OnDestroy and the destructor call this, so a group that is already gone must be
    // accepted.
    if (!m_tasks)
        return;
    m_tasks->detachView();
    if (m_tasks->isIdle()) {
        m_tasks = ztk::auto_ptr<AsyncExecuteTaskGroup>();
        return;
    }
    // Dropping a busy group can last as long as its script, so that happens on a thread nobody
    // joins. The lambda is mutable because it resets its captured pointer.
    std::thread([tasks = std::move(m_tasks)]() mutable { tasks = ztk::auto_ptr<AsyncExecuteTaskGroup>(); }).detach();
}

bool ScriptPadView::isExecuting()
{
    return m_tasks && !m_tasks->isIdle();
}

BOOL ScriptPadView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID == MID_EXECUTE_SCRIPT) {
        if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
            onUpdateExecuteScript(static_cast<CCmdUI*>(pExtra));
            return TRUE;
        }
        if (nCode == CN_COMMAND) {
            // With pHandlerInfo set MFC is only asking whether a handler exists, so the command is
            // claimed but not run.
            if (!pHandlerInfo)
                executeScript();
            return TRUE;
        }
    }
    return EditorView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void ScriptPadView::executeScript()
{
    const CString text = editorDocument().model().GetEditText();
    if (text.IsEmpty() || !m_tasks)
        return;
    // The task gets its own copy of the text, so editing can go on during the run. Nothing here
    // tests for an idle group: a command posted during a run queues another task.
    m_tasks->addTask(new AsyncExecuteCodeTask(std::make_shared<const std::wstring>(wideText(text))));
}

void ScriptPadView::onUpdateExecuteScript(CCmdUI* pCmdUI)
{
    const SECEditLineCol end = editorDocument().model().GetDocEnd();
    pCmdUI->Enable(m_tasks && m_tasks->isIdle() && (end.line > 0 || end.col > 0));
}

LRESULT ScriptPadView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MID_EXECUTE_FINISHED) {
        onExecuteFinished(wParam, lParam);
        return 1;
    }
    return EditorView::WindowProc(message, wParam, lParam);
}

void ScriptPadView::onExecuteFinished(WPARAM succeeded, LPARAM errorText)
{
    // Takes over the buffer before the success test, so it is freed on both paths; it must have
    // been allocated with new wchar_t[].
    const std::unique_ptr<wchar_t[]> text(reinterpret_cast<wchar_t*>(errorText));
    if (succeeded)
        return;
    AfxMessageBox(failureText(text.get()).c_str(), MB_ICONERROR);
}

} // namespace ScriptPad

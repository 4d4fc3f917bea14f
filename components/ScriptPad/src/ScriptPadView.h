// The script editor window: an editor view that runs its text through the script host
// (MID_EXECUTE_SCRIPT) on its own worker and shows a failed run's error.
#pragma once

#include "AsyncExecute.h"
#include "EditorView.h"

namespace ScriptPad {

class ScriptPadDocument;

class ScriptPadView : public EditPanes::EditorView {
public:
    ScriptPadView(ScriptPadDocument& document, Zfw::Mfc::Worksheet* frame);
    ~ScriptPadView() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Whether a program is queued or running.
    bool isExecuting();

protected:
    SECEditController* CreateController() override;
    CString untitledText() const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void executeScript();
    void onUpdateExecuteScript(CCmdUI* pCmdUI);
    void onExecuteFinished(WPARAM succeeded, LPARAM errorText);
    // Lets a run still going end on its own thread: the window does not wait for the program.
    void releaseTasks();

    ztk::auto_ptr<AsyncExecuteTaskGroup> m_tasks;
};

} // namespace ScriptPad

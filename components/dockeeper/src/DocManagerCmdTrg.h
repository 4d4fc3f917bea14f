#pragma once

#include <afxwin.h>

namespace DocKeeper {

// The File and Project commands: the current project and then the active document are asked
// first, then this target's own map. One per process.
class DocManagerCmdTrg : public CCmdTarget {
public:
    static DocManagerCmdTrg& get();

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg void OnFileSaveAll();
    afx_msg void OnUpdateFileSaveAll(CCmdUI* cmdUI);
    afx_msg void OnProjectOpen();
    afx_msg void OnProjectSave();
    afx_msg void OnProjectClose();
    afx_msg void OnUpdateProjectOpen(CCmdUI* cmdUI);
    afx_msg void OnAddToProjectNew();
    afx_msg void OnAddToProjectFiles();
    afx_msg void OnRecentFile(UINT id);
    afx_msg void OnUpdateRecentFile(CCmdUI* cmdUI);
    afx_msg void OnRecentProject(UINT id);
    afx_msg void OnUpdateRecentProject(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()
};

} // namespace DocKeeper

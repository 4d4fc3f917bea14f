// The Dump View: a form whose read-only colouring edit control shows, as hex lines, the blocks
// that the chosen dump dispatchers of the project report. Listeners queue the blocks under the
// view lock; timer 923 (1 ms) moves each batch into the control on the GUI thread, the oldest
// lines going once the control holds about 4000.
#pragma once

#include <afxwin.h>
#include <afxext.h>

#include "CKavrel7Pointers.h"
#include "DispatcherData.h"
#include "DumpEntry.h"

#include <secedit.h>

#include <vector>

#include "ztk/crit_sect.h"

namespace Dump {

class DumpFrame;

class DumpView : public CFormView {
    DECLARE_DYNAMIC(DumpView)
public:
    static constexpr UINT kFormId = 204;
    static constexpr UINT kEditId = 202;
    static constexpr UINT_PTR kFlushTimer = 923;
    static constexpr int kMaxLines = 4000;
    static constexpr const char* kLanguage = "Dump";

    DumpView();
    ~DumpView() override;

    // The set-up: the shell's core project, its dispatchers all subscribed, then the options
    // dialog. False when the user cancelled (or the choice could not be subscribed): the view is
    // then to be deleted.
    bool initialize();
    // The same over the given project (null: no dispatchers).
    bool initialize(const IKV_ProjectPtr& project);
    // The view's window as child 204 of the parent, with its first update.
    bool createView(CWnd* parent);
    void setFrame(DumpFrame* frame) { m_frame = frame; }
    DumpFrame* getFrame() const { return m_frame; }

    // Every connected dump dispatcher of the project, numbered from 00 in enumeration order;
    // a failing call raises _com_error and leaves what was added before.
    void enumerateDispatchers(DispatcherList& dispatchers) const;
    // Subscribes a new listener of this view to each record's dispatcher (found by display name
    // in the all list) and keeps it in the record; unsubscribing removes and detaches it. The
    // first failure ends the walk as std::runtime_error with the failure's text.
    void registerListeners(DispatcherList& records);
    void unregisterListeners(DispatcherList& records);
    IKV_DumpDispatcherPtr findDispatcher(const ztk::string& displayName) const;
    bool isDirectionShown(long direction) const;
    // The object's "Name" property, or "Unknown".
    static ztk::string getObjectName(IUnknown* object);
    ATL::CComPtr<DumpListener> createListener(const ztk::string& prefix);
    // Takes the user's choice: the chosen dispatchers by display name, the directions by the
    // filter rows' texts. A failing subscription raises as registerListeners does.
    void applyOptions(const std::vector<ztk::string>& dispatcherNames, const std::vector<ztk::string>& filterTexts);

    // Queues a block (any thread); arms the flush when the window exists.
    void addEntry(SAFEARRAY* data, const ztk::string& prefix, long direction, double time);
    // The block's lines, or nothing when its direction is not shown.
    ztk::string formatEntry(const DumpEntry& entry) const;
    void sortPending();
    // Moves the pending blocks into the control (the timer's work).
    void flush();
    // "dump.ini" beside the module that holds this code.
    static ztk::string getDumpIniPath();
    // Lines to delete from the top before texts are appended to lines.
    static int excessLines(int lines, size_t texts);

    const DispatcherList& allDispatchers() const { return m_allDispatchers; }
    const DispatcherList& chosenDispatchers() const { return m_chosenDispatchers; }
    const std::vector<long>& shownDirections() const { return m_shownDirections; }
    // Blocks queued and not yet shown.
    size_t pendingCount();
    SECEditCtrl& editControl() { return m_editCtrl; }

    afx_msg void OnDumpOptions();
    afx_msg void OnDumpClear();

    void OnInitialUpdate() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The wrapper deletes the view.
    void PostNcDestroy() override {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnEditCopy();
    afx_msg void OnEditPaste();
    afx_msg void OnEditUndo();
    afx_msg void OnEditRedo();
    afx_msg void OnEditCut() {}
    afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditRedo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // Shows the options dialog and applies an OK; false for Cancel. Errors of applying raise.
    bool chooseOptions();
    // With the view lock held: arms timer 923 unless armed or there is no window (another
    // thread has the GUI thread arm it).
    void armFlushLocked();
    // Every record's listener drops what it hears from here on.
    void detachAllListeners();

    DispatcherList m_allDispatchers;
    DispatcherList m_chosenDispatchers;
    std::vector<long> m_shownDirections;
    CBrush m_backgroundBrush;
    DumpFrame* m_frame = nullptr;
    SECEditCtrl m_editCtrl;
    IKV_ProjectPtr m_project;
    ztk::crit_sect m_viewLock;
    std::vector<DumpEntryPtr> m_pending;
    bool m_flushArmed = false;
};

} // namespace Dump

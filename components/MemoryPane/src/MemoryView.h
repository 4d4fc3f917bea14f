// The client of a memory worksheet: an address box and the buttons Refresh, Write Immediately
// and Write Data above the hex editor of one memory accessor; it owns the byte cache and answers
// the cancel, upload and download commands.
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <functional>

#include "CKavrel7Pointers.h"
#include "HexEditorCtrl.h"
#include "HexEditorData.h"
#include "kcl/GIT_Ptr.h"

namespace MemoryPane {

// The address box: Enter runs the owner's handler, Ctrl+C/V/X/Z become the box's own clipboard
// and undo messages.
class CTabComboBox : public CComboBox {
public:
    BOOL PreTranslateMessage(MSG* message) override;

    std::function<void()> onEnter;
};

class MemoryView : public CFormView {
public:
    static constexpr UINT kViewId = 2028;
    static constexpr UINT kLabelId = 32793;
    static constexpr UINT kAddressBoxId = 32794;
    static constexpr UINT kRefreshId = 32799;
    static constexpr UINT kWriteImmediatelyId = 32800;
    static constexpr UINT kWriteDataId = 32801;
    static constexpr int kRowTop = 5;

    MemoryView();
    ~MemoryView() override;

    // The form window (child of parent, empty rectangle), its row of controls and the hex editor;
    // false when a window cannot be made.
    bool createView(CWnd* parent);
    // Gives the cache the accessor and shows the start of its memory; raises _com_error.
    void setMemoryAccessor(const kcl::GIT_Ptr<IKV_MemoryAccessor>& accessor);

    HexEditorData& data() { return m_data; }
    HexEditorCtrl& editor() { return m_editor; }
    CTabComboBox& addressBox() { return m_addressBox; }

    // Enter in the address box: a number by the box's rules, kept inside the accessor's range
    // (an in-range text joins the list), becomes the editor's position; other texts are ignored.
    void goToTypedAddress();

    // The worksheet passes its commands on to these.
    afx_msg void OnCancelTasks();
    afx_msg void OnUpdateCancelTasks(CCmdUI* cmdUI);
    afx_msg void OnUpload();
    afx_msg void OnDownload();
    afx_msg void OnUpdateTransfer(CCmdUI* cmdUI);

    void OnInitialUpdate() override;

protected:
    // The wrapper deletes the view.
    void PostNcDestroy() override {}

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnEnterIdle(UINT why, CWnd* who);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    afx_msg void OnRefresh();
    afx_msg void OnWriteImmediately();
    afx_msg void OnWriteData();
    afx_msg void OnUpdateWriteData(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void layOut();
    void writePendingQuietly();
    void runTransferDialog(int mode);

    HexEditorData m_data;
    HexEditorCtrl m_editor;
    kcl::GIT_Ptr<IKV_MemoryAccessor> m_accessor;
    uint32_t m_start = 0;
    uint32_t m_end = 0;
    CStatic m_label;
    CTabComboBox m_addressBox;
    CButton m_refresh;
    CButton m_writeImmediately;
    CButton m_writeData;
};

} // namespace MemoryPane

// The modal dialog that copies a HEX or binary image file into chip memory (upload, through the
// view's byte cache) or saves a range of chip memory as an image file (download, one accessor
// read), the transfer on a worker of the dialog's own while the dialog stays responsive.
#pragma once

#include <afxwin.h>

#include <string>

#include "HexEditorData.h"

#include "kcl/TaskGroup.h"
#include "ztk/auto_ptr.h"

namespace MemoryPane {

class FileBufferDlg : public CDialog {
public:
    class TaskBase;
    class UploadTask;
    class DownloadTask;
    class TaskGroup;

    static constexpr int kUpload = 1;
    static constexpr int kDownload = 2;

    enum State { inputInvalid = 0, ready = 1, running = 2, stopping = 3 };

    FileBufferDlg(HexEditorData* data, int mode, CWnd* parent = nullptr);
    ~FileBufferDlg() override;

    State state() const { return m_state; }

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    // Start.
    void OnOK() override;
    // Stop while a transfer runs, else close.
    void OnCancel() override;

    afx_msg void OnBrowse();
    afx_msg void OnEditUpdate();
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg LRESULT OnTaskFinished(WPARAM task, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void checkInput();
    void setStatus(const char* text);
    void finishUpload(UploadTask& task);
    void finishDownload(DownloadTask& task);
    void showError(const std::string& text);

    HexEditorData* m_data;
    int m_mode;
    State m_state = inputInvalid;
    ztk::auto_ptr<TaskGroup> m_taskGroup;
    // The transfer last started.
    ztk::auto_ptr<kcl::Task> m_task;
    CString m_path;
    CString m_offset = "0";
    CString m_size;
};

// The input check of the dialog: whether its texts allow a start. Upload: an existing file and
// an offset; download: an address and a non-zero size. Never throws.
bool transferInputValid(int mode, const char* path, const char* offset, const char* size);

} // namespace MemoryPane

/*
 * Drives one file transfer at a time from a modal dialog, with m_state deciding what the buttons
 * do. Edits and Browse check the texts again, OnOK builds the task for the mode and queues it, and
 * OnTaskFinished shows the result and makes the dialog ready for the next start. OnCancel only
 * requests a stop while a transfer runs; the dialog can close once the task has been reported. The
 * report arrives as a window message, so results are handled on the GUI thread although the work
 * is done on the worker.
 */
#include "FileBufferDlg.h"

#include "FileBufferTasks.h"
#include "MemoryPaneIds.h"
#include "MemoryPaneResources.h"

#include <afxdlgs.h>

#include "kcl/Conversions.h"
#include "ztk/path.h"

namespace MemoryPane {

namespace {

constexpr char kUploadFilter[] = "All Supported|*.hex;*.bin|Hex Files|*.hex|Binary Files|*.bin||";
constexpr char kDownloadFilter[] = "Hex File|*.hex|Binary File|*.bin||";

// The start's conversion of an offset, address or size text.
uint32_t toNumber(const char* text)
{
    return static_cast<uint32_t>(kcl::toUnsigned32(text));
}

// A scoped wait cursor of the GUI thread.
class WaitCursor {
public:
    WaitCursor() : m_previous(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { ::SetCursor(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

} // namespace

// Uses the same toNumber conversion as OnOK, so a text that passes here also converts there. An
// upload ignores the size, whose edit is disabled in that mode.
bool transferInputValid(int mode, const char* path, const char* offset, const char* size)
{
    try {
        if (mode == FileBufferDlg::kUpload && !ztk::path(path ? path : "").file_exists())
            return false;
        // The results of both conversions are dropped; they are called only because an exception
        // from either marks the text as invalid.
        kcl::parseUnsigned(offset ? offset : "");
        toNumber(offset ? offset : "");
        if (mode == FileBufferDlg::kDownload && toNumber(size ? size : "") == 0)
            return false;
        return true;
    } catch (...) {
        return false;
    }
}

BEGIN_MESSAGE_MAP(FileBufferDlg, CDialog)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
    ON_EN_UPDATE(IDC_FILE_PATH, OnEditUpdate)
    ON_EN_UPDATE(IDC_MEMORY_OFFSET, OnEditUpdate)
    ON_EN_UPDATE(IDC_MEMORY_SIZE, OnEditUpdate)
    ON_WM_SETCURSOR()
    ON_REGISTERED_MESSAGE(WM_TASK_FINISHED, OnTaskFinished)
END_MESSAGE_MAP()

FileBufferDlg::FileBufferDlg(HexEditorData* data, int mode, CWnd* parent)
    : CDialog(IDD_FILE_BUFFER, parent), m_data(data), m_mode(mode)
{
}

// The group goes first: it waits for a task still running, whose report finds no window.
FileBufferDlg::~FileBufferDlg()
{
    m_taskGroup = nullptr;
}

void FileBufferDlg::DoDataExchange(CDataExchange* exchange)
{
    // The numbers are exchanged as plain text. A numeric DDX would put up MFC's own message box on
    // half-typed input, since OnEditUpdate runs this exchange at each change.
    DDX_Text(exchange, IDC_FILE_PATH, m_path);
    DDX_Text(exchange, IDC_MEMORY_OFFSET, m_offset);
    DDX_Text(exchange, IDC_MEMORY_SIZE, m_size);
}

BOOL FileBufferDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Created after the base call, which makes the initial exchange into the edits; until then
    // OnEditUpdate sees a null group and does nothing. The group also needs the window handle for
    // its reports.
    m_taskGroup = new TaskGroup(m_hWnd);
    SetDlgItemText(IDC_GROUP, "");
    if (m_mode == kUpload) {
        // An upload takes its length from the file, so the size has no meaning there.
        GetDlgItem(IDC_MEMORY_SIZE)->EnableWindow(FALSE);
        GetDlgItem(IDC_SIZE_LABEL)->EnableWindow(FALSE);
        SetWindowText("Upload file to memory");
        SetDlgItemText(IDC_OFFSET_LABEL, "&Offset:");
        SetDlgItemText(IDOK, "Upload");
    } else {
        SetWindowText("Download memory to file");
        SetDlgItemText(IDC_OFFSET_LABEL, "&Address:");
        SetDlgItemText(IDOK, "Download");
    }
    SetDlgItemText(IDCANCEL, "Close");
    checkInput();
    return TRUE;
}

// Sets the buttons from the state and, when no transfer is active, the state from the texts.
// During a transfer it leaves m_state alone, so typing in an edit cannot turn running back into
// ready.
void FileBufferDlg::checkInput()
{
    GetDlgItem(IDCANCEL)->EnableWindow(m_state != stopping);
    if (m_state == running || m_state == stopping) {
        GetDlgItem(IDOK)->EnableWindow(FALSE);
        return;
    }
    const bool valid = transferInputValid(m_mode, m_path, m_offset, m_size);
    GetDlgItem(IDOK)->EnableWindow(valid);
    m_state = valid ? ready : inputInvalid;
}

void FileBufferDlg::setStatus(const char* text)
{
    SetDlgItemText(IDC_STATUS, text);
}

void FileBufferDlg::OnEditUpdate()
{
    // The set-up's own writes into the edits come before the group exists.
    if (!m_taskGroup)
        return;
    UpdateData(TRUE);
    checkInput();
}

void FileBufferDlg::OnBrowse()
{
    UpdateData(TRUE);
    const bool upload = m_mode == kUpload;
    CFileDialog chooser(upload ? TRUE : FALSE, upload ? nullptr : "hex", nullptr,
                        upload ? OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT,
                        upload ? kUploadFilter : kDownloadFilter, this);
    if (chooser.DoModal() != IDOK)
        return;
    SetDlgItemText(IDC_FILE_PATH, chooser.GetPathName());
    UpdateData(TRUE);
    checkInput();
}

void FileBufferDlg::OnOK()
{
    UpdateData(TRUE);
    // Checked again at the start because the file may have gone since the last edit. While a
    // transfer is active the state stays running or stopping, so the test below also prevents a
    // second start.
    checkInput();
    if (m_state != ready)
        return;
    ztk::auto_ptr<kcl::Task> task;
    try {
        if (m_mode == kUpload) {
            setStatus("Uploading...");
            task = new UploadTask(m_data, toNumber(m_offset), static_cast<const char*>(m_path));
        } else {
            setStatus("Downloading...");
            task = new DownloadTask(m_data, toNumber(m_offset), toNumber(m_size), static_cast<const char*>(m_path));
        }
    } catch (...) {
        return;
    }
    m_state = running;
    checkInput();
    SetDlgItemText(IDCANCEL, "Stop");
    // Kept for OnCancel, which must report the task itself if it is taken from the queue before it
    // ran.
    m_task = task;
    m_taskGroup->addTask(task);
}

void FileBufferDlg::OnCancel()
{
    if (m_state == running) {
        setStatus("Canceling...");
        // Set before the cancel so that checkInput disables the button: a second press in this
        // state would go on to the close below.
        m_state = stopping;
        checkInput();
        m_taskGroup->cancelAllTasks();
        // A task taken from the queue before it ran sends no report: it has left the group.
        // One that runs or reports is still in it until its report has been handled.
        if (m_taskGroup->isIdle() && m_task)
            OnTaskFinished(reinterpret_cast<WPARAM>(m_task.get()), 0);
        return;
    }
    CDialog::OnCancel();
}

BOOL FileBufferDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (m_state == running || m_state == stopping) {
        ::SetCursor(::LoadCursor(nullptr, IDC_APPSTARTING));
        return TRUE;
    }
    return CDialog::OnSetCursor(window, hitTest, message);
}

// The task pointer is borrowed. The worker waits in SendMessage while this runs and its group
// still holds the task; when OnCancel calls directly, m_task holds it. For the same reason the
// task's results can be read without a lock.
LRESULT FileBufferDlg::OnTaskFinished(WPARAM taskParameter, LPARAM)
{
    const WaitCursor waiting;
    auto* task = reinterpret_cast<kcl::Task*>(taskParameter);
    if (auto* upload = dynamic_cast<UploadTask*>(task)) {
        finishUpload(*upload);
    } else if (auto* download = dynamic_cast<DownloadTask*>(task))
        finishDownload(*download);
    // Must come before checkInput, which would otherwise take its running branch and leave the
    // start button disabled. checkInput then lowers the state to inputInvalid if the texts no
    // longer pass.
    m_state = ready;
    checkInput();
    SetDlgItemText(IDCANCEL, "Close");
    return 0;
}

// A stop during a running upload does not show as canceled: UploadTask::run does not look at the
// cancel, so the task is judged by its result. Bytes the cache still holds back are then written,
// also after a failure, which can come when some runs have already been handed over.
void FileBufferDlg::finishUpload(UploadTask& task)
{
    if (!task.ran()) {
        setStatus("Upload canceled.");
        return;
    }
    if (task.succeeded()) {
        setStatus("Upload succeeded.");
    } else {
        setStatus("Upload failed.");
        showError(task.errorText());
    }
    try {
        if (!m_data->IsWriteImmediately())
            m_data->WritePending();
    } catch (...) {
        // The uploaded bytes stay pending in the cache; the user is told, the GUI goes on.
        setStatus("Upload failed.");
        showError(uploadErrorText());
    }
    m_data->Refresh();
}

// A cancelled read can fail with an error text of its own. Testing for the cancel first shows the
// status alone, without an error box.
void FileBufferDlg::finishDownload(DownloadTask& task)
{
    // A stop that came after the file was saved does not undo it.
    if (task.isCancelled() && !task.succeeded()) {
        setStatus("Download canceled.");
    } else if (task.succeeded()) {
        setStatus("Download succeeded.");
    } else {
        setStatus("Download failed.");
        showError(task.errorText());
    }
}

void FileBufferDlg::showError(const std::string& text)
{
    CString caption;
    GetWindowText(caption);
    MessageBox(text.c_str(), caption, MB_OK | MB_ICONERROR);
}

} // namespace MemoryPane

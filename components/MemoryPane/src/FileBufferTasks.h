// The upload and download tasks of FileBufferDlg, run on the dialog's worker, and the group
// that tells the dialog when one has finished.
#pragma once

#include "FileBufferDlg.h"

#include "CKavrel7Pointers.h"
#include "kcl/GIT_Ptr.h"
#include "kcl/Task.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MemoryPane {

class FileBufferDlg::TaskBase : public kcl::Task {
public:
    TaskBase(HexEditorData* data, uint32_t address, uint32_t size, const std::string& path);

    bool succeeded() const { return m_succeeded; }
    const std::string& errorText() const { return m_errorText; }
    // False for a task that a stop took from the queue before it ran.
    bool ran() const { return m_ran; }

protected:
    HexEditorData* m_data;
    uint32_t m_address;
    uint32_t m_size;
    std::string m_path;
    bool m_succeeded = false;
    bool m_ran = false;
    std::string m_errorText;
};

// Loads the file through the helper's buffer and hands its bytes to the cache at the offset
// plus the image's start; the image's holes are left as they are on the chip.
class FileBufferDlg::UploadTask : public TaskBase {
public:
    UploadTask(HexEditorData* data, uint32_t offset, const std::string& path);
    void run() override;
};

// Reads the range with one accessor call in a transaction of its own, which a cancel cancels,
// and saves it through the helper's buffer, the image starting at the address.
class FileBufferDlg::DownloadTask : public TaskBase {
public:
    DownloadTask(HexEditorData* data, uint32_t address, uint32_t size, const std::string& path);
    void run() override;
    void onCancel(bool wasRunning) override;

private:
    std::vector<uint8_t> readChip(IKV_MemoryAccessor* accessor);
    void closeTransaction();

    std::mutex m_transactionLock;
    kcl::GIT_Ptr<IKV_Transaction> m_transaction;
};

// One worker in a single-threaded apartment; a finished task is sent to the dialog
// ("WM_TASK_FINISHED", the task as wParam) before the group lets it go.
class FileBufferDlg::TaskGroup : public kcl::TaskGroup {
public:
    explicit TaskGroup(HWND dialog);
    ~TaskGroup() override;

protected:
    void taskFinished(ztk::auto_ptr<kcl::Task> task) override;

private:
    HWND m_dialog;
};

// A memory image of the helper's buffer: its start address and one byte per address, with the
// addresses the image does not hold marked.
struct MemoryImage {
    uint32_t start = 0;
    std::vector<uint8_t> bytes;
    std::vector<bool> held;
};

// Raise std::runtime_error with the dialog's texts, _com_error for the helper's failures.
MemoryImage loadImageFile(const std::string& path);
void saveImageFile(const std::string& path, uint32_t address, const std::vector<uint8_t>& bytes);

// The error text of the exception in flight, composed as the upload or the download shows it.
std::string uploadErrorText();
std::string downloadErrorText();

} // namespace MemoryPane

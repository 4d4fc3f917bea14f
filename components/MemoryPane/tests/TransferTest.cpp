// The upload and download tasks over the cache of a free-threaded accessor of the test's own and
// the helper library's real buffer class (HEX and binary files), and the upload and download
// dialog's reports: a failing pending write after an upload, a stop after a saved download.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "FakeAccessor.h"
#include "FileBufferDlg.h"
#include "FileBufferTasks.h"
#include "MemoryPaneIds.h"
#include "MemoryPaneResources.h"
#include "Waiting.h"

#include "DialogAnswerer.h"
#include "cmn/testing/TempFolder.h"
#include "kcl/ScopedCoInitialize.h"

#include <fstream>

using MemoryPane::FileBufferDlg;
using MemoryPane::HexEditorData;
using memorytest::FakeAccessor;
using memorytest::waitUntil;

namespace {

// Data at 0x100 (four bytes), a hole of two, two more bytes.
constexpr char kHoleImage[] = ":040100001122334451\r\n:0201060055663C\r\n:00000001FF\r\n";

// The range is not checked: from plus count must lie within the vector.
std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, size_t from, size_t count)
{
    return std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + from + count);
}

// Gives each test a fresh accessor and a cache over it. The tasks work on the cache, and the tests
// then read the accessor's memory and its records to see what really reached the chip.
class Transfers : public testing::Test {
protected:
    void SetUp() override
    {
        accessor = memorytest::newFakeAccessor(0x2000);
        // Covers the place where the test image lands with offset 0x1000. No byte of the image is
        // 0xEE, so an untouched byte can be told from a written one.
        accessor->setMemory(0x1100, std::vector<uint8_t>(8, 0xEE));
        data = std::make_unique<HexEditorData>();
        data->SetAccessor(accessor);
    }
    void TearDown() override
    {
        // The cache uses the accessor, so it goes first; the Release then gives back the reference
        // the fixture got on creation.
        data.reset();
        accessor->Release();
    }
    std::string file(const char* name, const std::string& content)
    {
        const std::string path = folder.file(name);
        // Binary mode keeps the image's own line ends and raw bytes from being translated.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Declared first so that it is destroyed last, after every member that may use COM.
    const kcl::ScopedCoInitialize com{COINIT_APARTMENTTHREADED};
    cmn::testing::TempFolder folder;
    FakeAccessor* accessor = nullptr;
    std::unique_ptr<HexEditorData> data;
};

std::string statusOf(CDialog& dialog)
{
    CString text;
    dialog.GetDlgItemText(IDC_STATUS, text);
    return static_cast<const char*>(text);
}

} // namespace

// The image's own start is added to the offset: 0x1000 + 0x100 puts four bytes at 0x1100 to
// 0x1103, and the second record, at 0x106, lands at 0x1106. The hole at 0x1104 and 0x1105 keeps
// its 0xEE.
TEST_F(Transfers, UploadWritesTheImagesBytesAtOffsetPlusStartAndLeavesHolesAlone)
{
    const ztk::auto_ptr<FileBufferDlg::UploadTask> hex(
        new FileBufferDlg::UploadTask(data.get(), 0x1000, file("holes.hex", kHoleImage)));
    hex->execute();
    ASSERT_TRUE(hex->succeeded()) << hex->errorText();
    EXPECT_EQ(slice(accessor->memory(), 0x1100, 8),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0xEE, 0xEE, 0x55, 0x66}));
    // The memory alone could not tell a skipped hole from one read and written back; the recorded
    // writes can. There must be exactly two, one per run of data.
    std::vector<std::pair<uint32_t, uint32_t>> writes;
    for (const memorytest::TransferRecord& transfer : accessor->transfers())
        if (transfer.write)
            writes.emplace_back(transfer.address, transfer.count);
    EXPECT_EQ(writes, (std::vector<std::pair<uint32_t, uint32_t>>{{0x1100, 4}, {0x1106, 2}}));

    // A binary image starts at 0: it lands at the offset.
    const ztk::auto_ptr<FileBufferDlg::UploadTask> binary(
        new FileBufferDlg::UploadTask(data.get(), 0x1000, file("image.bin", "\x01\x02\x03")));
    binary->execute();
    ASSERT_TRUE(binary->succeeded()) << binary->errorText();
    EXPECT_EQ(slice(accessor->memory(), 0x1000, 3), (std::vector<uint8_t>{1, 2, 3}));

    // Deferred: the bytes become pending and the chip is untouched.
    data->SetWriteImmediately(false);
    // Refilled because the first upload changed these bytes; otherwise a write that got through
    // would look like the old content.
    accessor->setMemory(0x1100, std::vector<uint8_t>(8, 0xEE));
    const ztk::auto_ptr<FileBufferDlg::UploadTask> deferred(
        new FileBufferDlg::UploadTask(data.get(), 0x1000, file("deferred.hex", kHoleImage)));
    deferred->execute();
    EXPECT_TRUE(deferred->succeeded());
    EXPECT_TRUE(data->IsBytePending(0x1100));
    // The hole must not become pending either, or a later flush would write bytes the image never
    // had.
    EXPECT_FALSE(data->IsBytePending(0x1104));
    EXPECT_EQ(slice(accessor->memory(), 0x1100, 1), std::vector<uint8_t>{0xEE});

    // A missing file fails with the helper's text.
    const ztk::auto_ptr<FileBufferDlg::UploadTask> missing(
        new FileBufferDlg::UploadTask(data.get(), 0, folder.file("missing.hex")));
    missing->execute();
    EXPECT_FALSE(missing->succeeded());
    EXPECT_FALSE(missing->errorText().empty());
}

TEST_F(Transfers, DownloadReadsTheRangeInOneTransactionAndSavesItAtTheAddress)
{
    std::vector<uint8_t> pattern(0x40);
    // The product wraps at 256 (37 * 7 = 259 is stored as 3), yet all 64 values differ because 7
    // is odd, so a shifted or repeated block cannot pass.
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>(i * 7);
    accessor->setMemory(0x800, pattern);
    const std::string path = folder.file("range.hex");
    const ztk::auto_ptr<FileBufferDlg::DownloadTask> task(new FileBufferDlg::DownloadTask(data.get(), 0x800, 0x40, path));
    task->execute();
    ASSERT_TRUE(task->succeeded()) << task->errorText();
    // Loading the file again checks the stored address as well as the bytes.
    const MemoryPane::MemoryImage image = MemoryPane::loadImageFile(path);
    EXPECT_EQ(image.start, 0x800u);
    EXPECT_EQ(image.bytes, pattern);
    const std::vector<memorytest::TransactionRecord> transactions = accessor->transactions();
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_TRUE(transactions[0].joined);
    EXPECT_TRUE(transactions[0].closed);

    // Nothing to read: no success, no text, no transaction. A failing read: its text, the
    // transaction closed.
    const ztk::auto_ptr<FileBufferDlg::DownloadTask> empty(new FileBufferDlg::DownloadTask(data.get(), 0, 0, path));
    empty->execute();
    EXPECT_FALSE(empty->succeeded());
    EXPECT_TRUE(empty->errorText().empty());
    // Lies inside the range 0x800 to 0x83F, so the transaction is already open when the read
    // fails.
    accessor->failAddress(0x810);
    const ztk::auto_ptr<FileBufferDlg::DownloadTask> failing(
        new FileBufferDlg::DownloadTask(data.get(), 0x800, 0x40, folder.file("failed.bin")));
    failing->execute();
    EXPECT_FALSE(failing->succeeded());
    EXPECT_FALSE(failing->errorText().empty());
    // One from the first download and one from the failing read: the empty download added none.
    ASSERT_EQ(accessor->transactions().size(), 2u);
    EXPECT_TRUE(accessor->transactions()[1].closed);
    // An image without bytes cannot be saved; it is reported by an exception and not by an empty
    // file.
    EXPECT_THROW(MemoryPane::saveImageFile(path, 0, {}), std::runtime_error);
}

TEST_F(Transfers, DialogReportsAFailingPendingWriteAfterAnUploadAndKeepsRunning)
{
    // With deferred writes the upload itself only fills the cache. The failure comes afterwards,
    // when the dialog writes the pending bytes and reaches 0x1101.
    data->SetWriteImmediately(false);
    accessor->failAddress(0x1101);
    FileBufferDlg dialog(data.get(), FileBufferDlg::kUpload);
    // Created modeless, so the call returns and the test can drive the dialog with messages.
    ASSERT_TRUE(dialog.Create(IDD_FILE_BUFFER));
    EXPECT_EQ(dialog.state(), FileBufferDlg::inputInvalid);
    dialog.SetDlgItemText(IDC_FILE_PATH, file("upload.hex", kHoleImage).c_str());
    dialog.SetDlgItemText(IDC_MEMORY_OFFSET, "0x1000");
    // The state follows the fields at once, with no messages pumped in between.
    ASSERT_EQ(dialog.state(), FileBufferDlg::ready);
    std::string shown;
    {
        // Must be in place before the upload starts, since a message box holds the thread until it
        // is answered. The callback copies the box's text first, as the box is gone afterwards.
        const kvtest::DialogAnswerer answer(IDOK, [&](HWND box) {
            char text[512] = {};
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            shown = text;
        });
        dialog.SendMessage(WM_COMMAND, IDOK);
        // Back to ready means the dialog takes another attempt after the failure.
        EXPECT_TRUE(waitUntil([&] { return dialog.state() == FileBufferDlg::ready; }));
    }
    EXPECT_EQ(statusOf(dialog), "Upload failed.");
    EXPECT_EQ(shown, "Failed to write buffer.");
    // Only 0x1101 was made to fail, yet its neighbour is still pending: the failed write is not
    // lost and can be tried again.
    EXPECT_TRUE(data->IsBytePending(0x1100));
    dialog.DestroyWindow();
}

// The dialog gets finished tasks by hand, as the message's WPARAM, so both orders of stop and save
// can be set up without racing a worker thread.
TEST_F(Transfers, DialogCallsADownloadCancelledOnlyWhenNoFileWasSaved)
{
    FileBufferDlg dialog(data.get(), FileBufferDlg::kDownload);
    ASSERT_TRUE(dialog.Create(IDD_FILE_BUFFER));
    const std::string path = folder.file("stopped.bin");
    const ztk::auto_ptr<FileBufferDlg::DownloadTask> saved(new FileBufferDlg::DownloadTask(data.get(), 0, 16, path));
    saved->execute();
    ASSERT_TRUE(saved->succeeded()) << saved->errorText();
    saved->cancel(); // the stop came after the file was written
    dialog.SendMessage(MemoryPane::WM_TASK_FINISHED, reinterpret_cast<WPARAM>(saved.get()));
    EXPECT_EQ(statusOf(dialog), "Download succeeded.");

    const ztk::auto_ptr<FileBufferDlg::DownloadTask> stopped(new FileBufferDlg::DownloadTask(data.get(), 0, 16, path));
    // The file from the first task still exists under the same path, so the status must come from
    // this task's own result and not from the disk.
    stopped->cancel();
    stopped->execute(); // skipped: cancelled before it ran
    dialog.SendMessage(MemoryPane::WM_TASK_FINISHED, reinterpret_cast<WPARAM>(stopped.get()));
    EXPECT_EQ(statusOf(dialog), "Download canceled.");
    dialog.DestroyWindow();
}

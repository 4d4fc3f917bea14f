#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "FakeDocuments.h"
#include "ZMsg/Manager.h"
#include "Zfw/FilesWatchThread.h"

using zfwtest::FakeDocument;
using zfwtest::FakeTemplate;

namespace {

// Records every notice the watch posts (post filters run on the posting thread).
class NoticeRecorder : public ZMsg::IFilter {
public:
    struct Notice {
        ZMsg::UID id;
        Zfw::Document* document;
    };

    bool filter(ZMsg::Sender&, const ztk::auto_ptr<ZMsg::Message>& message, ZMsg::ResultRecipient*) override
    {
        auto* notice = dynamic_cast<Zfw::FilesWatchThread::DocumentMessage*>(message.get());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_notices.push_back(Notice{message->getUID(), notice ? notice->getValue().get() : nullptr});
        return true;
    }

    std::vector<Notice> notices()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_notices;
    }

    // Waits, up to the bound, until there are count notices.
    std::vector<Notice> waitFor(std::size_t count, DWORD bound)
    {
        DWORD start = GetTickCount();
        while (notices().size() < count && GetTickCount() - start < bound)
            Sleep(20);
        return notices();
    }

private:
    std::mutex m_mutex;
    std::vector<Notice> m_notices;
};

// A document whose save writes its file, as a real one does.
class WritingDocument : public FakeDocument {
public:
    using FakeDocument::FakeDocument;
    std::string content = "saved by the document";
    // How long the save goes on after its write (a register document adds to the recent
    // documents then), and whether it fails after writing.
    DWORD workAfterWrite = 0;
    bool failAfterWrite = false;
    bool onSave() override;
    bool onReload() override;
};

class WritingTemplate : public FakeTemplate {
protected:
    ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override
    {
        return new WritingDocument(*this, profile);
    }
};

void writeFile(const std::string& path, const std::string& content)
{
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

// An outside program's change seen in one step: a poll between a truncation and the write
// would see two changes.
void replaceFile(const std::string& path, const std::string& content)
{
    const std::string fresh = path + ".new";
    writeFile(fresh, content);
    ASSERT_TRUE(MoveFileExA(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) << path;
}

bool WritingDocument::onSave()
{
    writeFile(getPath().c_str(), content);
    Sleep(workAfterWrite);
    return !failAfterWrite;
}

// A reload that writes the file back as it read it, longer.
bool WritingDocument::onReload()
{
    writeFile(getPath().c_str(), content + " reloaded");
    Sleep(workAfterWrite);
    return true;
}

class ZfwFilesWatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        m_folder = std::string(folder) + "zfw_watch_" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(m_folder.c_str(), nullptr);
        m_idA.createUID();
        m_idB.createUID();
        m_sender.registerPostFilter(m_recorder);
        m_watch = new Zfw::FilesWatchThread(m_sender, m_idA, m_idB, new Zfw::ThreadContainer,
                                            ztk::auto_ptr<ztk::logger>(), "watch");
        m_template->setWatchThread(m_watch);
        m_watch->startWatching();
    }

    void TearDown() override
    {
        m_watch->stopWatching();
        m_template->setWatchThread(ztk::auto_ptr<Zfw::FilesWatchThread>());
        m_sender.unregisterPostFilter(m_recorder);
        for (const std::string& file : m_files) {
            SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(file.c_str());
        }
        RemoveDirectoryA(m_folder.c_str());
    }

    // A loaded document over a new file, handed to the watch.
    ztk::auto_ptr<Zfw::Document> watchedDocument(const char* name)
    {
        std::string path = m_folder + name;
        m_files.push_back(path);
        writeFile(path, "first");
        ztk::auto_ptr<Zfw::Document> document = m_template->createDocument(path.c_str());
        EXPECT_TRUE(document->load(true));
        m_watch->addDocument(document.get());
        return document;
    }

    // Three poll periods: long enough for a change to have been seen.
    static void settle() { Sleep(3 * Zfw::FilesWatchThread::kPollMilliseconds); }

    std::string m_folder;
    std::vector<std::string> m_files;
    ZMsg::Manager m_sender;
    ZMsg::UID m_idA, m_idB;
    ztk::auto_ptr<NoticeRecorder> m_recorder{new NoticeRecorder};
    ztk::auto_ptr<WritingTemplate> m_template{new WritingTemplate};
    ztk::auto_ptr<Zfw::FilesWatchThread> m_watch;
};

} // namespace

TEST_F(ZfwFilesWatch, ContentChangePostsOneNoticeUnderA)
{
    ztk::auto_ptr<Zfw::Document> document = watchedDocument("content.txt");
    m_watch->addDocument(document.get()); // twice: watched once
    settle();
    ASSERT_TRUE(m_recorder->notices().empty());

    replaceFile(m_files[0], "changed outside");
    std::vector<NoticeRecorder::Notice> notices = m_recorder->waitFor(1, 2000);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].id, m_idA);
    EXPECT_EQ(notices[0].document, document.get());
    settle();
    EXPECT_EQ(m_recorder->notices().size(), 1u);
    EXPECT_EQ(m_sender.beginQueue()->first.get()->getUID(), m_idA);
}

TEST_F(ZfwFilesWatch, ReadOnlyChangePostsUnderB)
{
    ztk::auto_ptr<Zfw::Document> document = watchedDocument("readonly.txt");
    SetFileAttributesA(m_files[0].c_str(), FILE_ATTRIBUTE_READONLY);
    std::vector<NoticeRecorder::Notice> notices = m_recorder->waitFor(1, 2000);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].id, m_idB);
    EXPECT_TRUE(document->isReadonly());
}

TEST_F(ZfwFilesWatch, RemovedDocumentsAndOwnSavesPostNothing)
{
    ztk::auto_ptr<Zfw::Document> removed = watchedDocument("removed.txt");
    ztk::auto_ptr<Zfw::Document> saved = watchedDocument("saved.txt");
    ztk::auto_ptr<Zfw::Document> closed = watchedDocument("closed.txt");
    m_watch->removeDocument(removed.get());
    EXPECT_TRUE(closed->close());
    writeFile(m_files[0], "changed after removal");
    writeFile(m_files[2], "changed after closing");
    EXPECT_TRUE(saved->save());
    settle();
    EXPECT_TRUE(m_recorder->notices().empty());

    // Watching the saved document goes on.
    writeFile(m_files[1], "changed outside after the save");
    EXPECT_EQ(m_recorder->waitFor(1, 2000).size(), 1u);
}

TEST_F(ZfwFilesWatch, StopWatchingJoinsAtOnce)
{
    watchedDocument("stop.txt");
    DWORD start = GetTickCount();
    m_watch->stopWatching();
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_EQ(WaitForSingleObject(m_watch->get_handle(), 0), WAIT_OBJECT_0);
    m_watch->stopWatching(); // a second stop does nothing
    m_watch->startWatching(); // and the watch stays stopped
    writeFile(m_files[0], "changed after the stop");
    settle();
    EXPECT_TRUE(m_recorder->notices().empty());
}

// The document's own writes while it saves, saves under a new name or reloads, each going on
// for polls after its write: no notice. Afterwards an outside change of the file it now has is
// seen; a failed Save As keeps the old file watched.
TEST_F(ZfwFilesWatch, OwnWritesThatLastSeveralPollsPostNothingAndWatchingGoesOn)
{
    ztk::auto_ptr<Zfw::Document> document = watchedDocument("long.txt");
    auto& writer = dynamic_cast<WritingDocument&>(*document);
    writer.workAfterWrite = 4 * Zfw::FilesWatchThread::kPollMilliseconds;
    const DWORD bound = 3000;

    ASSERT_TRUE(document->save());
    EXPECT_TRUE(document->reload());
    settle();
    EXPECT_TRUE(m_recorder->notices().empty());
    replaceFile(m_files[0], "changed outside after the save");
    EXPECT_EQ(m_recorder->waitFor(1, bound).size(), 1u);

    const std::string renamed = m_folder + "renamed.txt";
    m_files.push_back(renamed);
    writer.content = "saved under a new name";
    ASSERT_TRUE(document->saveAs(renamed.c_str()));
    settle();
    EXPECT_EQ(m_recorder->notices().size(), 1u);
    replaceFile(renamed, "the new name changed outside");
    EXPECT_EQ(m_recorder->waitFor(2, bound).size(), 2u);

    // Failing after its write: the failed file is the document's own, its old one watched again.
    const std::string failed = m_folder + "failed.txt";
    m_files.push_back(failed);
    writer.failAfterWrite = true;
    EXPECT_FALSE(document->saveAs(failed.c_str()));
    EXPECT_EQ(std::string(document->getPath().c_str()), renamed);
    settle();
    EXPECT_EQ(m_recorder->notices().size(), 2u);
    replaceFile(failed, "the failed name changed outside");
    settle();
    EXPECT_EQ(m_recorder->notices().size(), 2u);
    replaceFile(renamed, "changed outside again");
    const std::vector<NoticeRecorder::Notice> notices = m_recorder->waitFor(3, bound);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2].document, document.get());
}

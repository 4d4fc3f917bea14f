/*
 * Polls the files of the listed documents from a thread of its own and posts a DocumentMessage
 * through the sender when one has changed. Each entry keeps the path and the last known file state
 * as the baseline for the next poll. A document's own reading and writing is bracketed by
 * beginOwnAccess and endOwnAccess; poll skips the document in between, and the last end takes a
 * fresh baseline. m_lock guards both the entries and the open accesses, which other threads change
 * while the poll runs.
 */
#include "Zfw/FilesWatchThread.h"

#include <algorithm>

#include "ztk/single_lock.h"

namespace Zfw {

FilesWatchThread::FilesWatchThread(ZMsg::Sender& sender, const ZMsg::UID& idA, const ZMsg::UID& idB,
                                   const ztk::auto_ptr<ThreadContainer>& threads,
                                   const ztk::auto_ptr<ztk::logger>& logger, const ztk::string& name)
    : ztk::thread_obj(logger, name),
      m_sender(sender),
      m_idA(idA),
      m_idB(idB),
      m_threads(threads),
      m_stop(CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
}

FilesWatchThread::~FilesWatchThread()
{
    if (m_stop)
        CloseHandle(m_stop);
}

void FilesWatchThread::startWatching()
{
    if (!m_launched && WaitForSingleObject(m_stop, 0) != WAIT_OBJECT_0) {
        start();
        m_launched = true;
    }
}

void FilesWatchThread::stopWatching()
{
    SetEvent(m_stop);
    // The thread may have left its body already (is_started false) but not yet ended: wait on
    // its handle whenever it was launched.
    if (m_launched && get_handle() && GetCurrentThreadId() != get_id())
        wait();
}

void FilesWatchThread::addDocument(Document* document)
{
    if (!document)
        return;
    ztk::string path(document->getPath().c_str());
    FileState state = readState(path);
    ztk::single_lock lock(m_lock, true);
    // A document already listed keeps its entry and its old baseline.
    for (const Entry& entry : m_entries)
        if (entry.document.get() == document)
            return;
    m_entries.push_back(Entry{ztk::auto_ptr<Document>(document), path, state});
}

void FilesWatchThread::removeDocument(Document* document)
{
    // Declared before the lock and so destroyed after it: if this is the last reference, the
    // document's destructor runs with the lock free.
    ztk::auto_ptr<Document> released;
    ztk::single_lock lock(m_lock, true);
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [document](const Entry& entry) { return entry.document.get() == document; });
    if (found != m_entries.end()) {
        released = found->document; // dropped after the lock, on this thread
        m_entries.erase(found);
    }
}

// Takes the file's present path and state as the new baseline, so that poll reports only what
// changes afterwards. A document that is not listed is left alone.
void FilesWatchThread::refreshDocument(Document* document)
{
    ztk::string path(document->getPath().c_str());
    FileState state = readState(path);
    ztk::single_lock lock(m_lock, true);
    for (Entry& entry : m_entries)
        if (entry.document.get() == document) {
            entry.path = path;
            entry.state = state;
        }
}

void FilesWatchThread::beginOwnAccess(Document* document)
{
    if (!document)
        return;
    ztk::single_lock lock(m_lock, true);
    // Accesses nest, so they are counted: saveAs calls save, and the count goes 1, 2, 1, 0. The
    // document need not be listed; a load usually comes before addDocument.
    for (auto& access : m_ownAccesses)
        if (access.first == document) {
            ++access.second;
            return;
        }
    m_ownAccesses.emplace_back(document, 1u);
}

void FilesWatchThread::endOwnAccess(Document* document)
{
    if (!document)
        return;
    ztk::string path(document->getPath().c_str());
    ztk::single_lock lock(m_lock, true);
    auto found = std::find_if(m_ownAccesses.begin(), m_ownAccesses.end(),
                              [document](const auto& access) { return access.first == document; });
    // An inner end stops here with the count still above zero, and so does an end without a begin.
    if (found == m_ownAccesses.end() || --found->second != 0)
        return;
    // The new baseline under the same lock: a poll never compares the document's own write
    // with the state from before it.
    const FileState state = readState(path);
    for (Entry& entry : m_entries)
        if (entry.document.get() == document) {
            // The path is taken over too, so after a successful saveAs the watch follows the
            // document to its new file.
            entry.path = path;
            entry.state = state;
        }
    m_ownAccesses.erase(found);
}

unsigned int FilesWatchThread::run()
{
    // The wait is both the pause between polls and the stop signal, so a stop request does not
    // have to sit out the interval. A failed wait ends the loop as well.
    while (WaitForSingleObject(m_stop, kPollMilliseconds) == WAIT_TIMEOUT)
        poll();
    return 0;
}

FilesWatchThread::FileState FilesWatchThread::readState(const ztk::string& path)
{
    FileState state;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // An empty path, a missing file and a failed query all give the same initial state, so a
    // deleted file shows up as a change.
    if (path.empty() || !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return state;
    state.exists = true;
    state.readonly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    state.written = data.ftLastWriteTime;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    state.size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return state;
}

void FilesWatchThread::poll()
{
    // Notices are gathered under the lock and posted after it is released, so the sender is never
    // called with m_lock held.
    std::vector<ztk::auto_ptr<ZMsg::Message>> notices;
    {
        ztk::single_lock lock(m_lock, true);
        for (Entry& entry : m_entries) {
            const Document* watched = entry.document.get();
            if (std::any_of(m_ownAccesses.begin(), m_ownAccesses.end(),
                            [watched](const auto& access) { return access.first == watched; }))
                continue;
            FileState now = readState(entry.path);
            bool contentChanged = now.exists != entry.state.exists || now.size != entry.state.size ||
                                  CompareFileTime(&now.written, &entry.state.written) != 0;
            bool readonlyChanged = now.readonly != entry.state.readonly;
            // Moving the baseline forward at once makes poll report a change a single time.
            entry.state = now;
            // An entry gives at most one notice per poll: m_idB if the read-only attribute
            // changed, otherwise m_idA for a change of existence, size or write time.
            if (readonlyChanged)
                notices.push_back(new DocumentMessage(m_idB, entry.document));
            else if (contentChanged)
                notices.push_back(new DocumentMessage(m_idA, entry.document));
        }
    }
    for (const ztk::auto_ptr<ZMsg::Message>& notice : notices)
        m_sender.post(notice, nullptr);
}

} // namespace Zfw

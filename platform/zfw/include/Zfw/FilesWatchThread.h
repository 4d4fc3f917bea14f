#pragma once

#include <windows.h>

#include <utility>
#include <vector>

#include "ZMsg/Message.h"
#include "ZMsg/Sender.h"
#include "Zfw/Document.h"
#include "Zfw/ThreadContainer.h"
#include "Zfw/ZfwExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/crit_sect.h"
#include "ztk/logger.h"
#include "ztk/thread_obj.h"

namespace Zfw {

// Watches the files of the documents handed to it and posts, through the sender, a
// DocumentMessage with the document: under idA when the file's content changed (its time
// stamp, size or existence), under idB when only its read-only state changed. The files are
// polled every kPollMilliseconds; changes the document makes itself (load, save, reload) are
// not reported: while it reads or writes its file, its entry is not polled.
class ZFW_API FilesWatchThread : public ztk::thread_obj {
public:
    typedef ZMsg::TMessage<ztk::auto_ptr<Document>> DocumentMessage;
    static constexpr unsigned long kPollMilliseconds = 200;

    // The thread container is kept, but the watch does not register in it: a watch that runs
    // never holds back the application's shutdown.
    FilesWatchThread(ZMsg::Sender& sender, const ZMsg::UID& idA, const ZMsg::UID& idB,
                     const ztk::auto_ptr<ThreadContainer>& threads, const ztk::auto_ptr<ztk::logger>& logger,
                     const ztk::string& name);
    ~FilesWatchThread() override;

    // Starts the thread; a second call does nothing.
    void startWatching();
    // Ends the thread and waits for it (not when called on the thread itself); the watch can
    // not be started again.
    void stopWatching();

    // The file's state now is the baseline; a document added twice is watched once.
    void addDocument(Document* document);
    void removeDocument(Document* document);
    // Takes the document's path and its file's state now as the new baseline (after the
    // document wrote or read its file itself).
    void refreshDocument(Document* document);
    // Between these the document reads or writes its own file: its entry is not polled, and the
    // last end takes the document's path and its file's state then as the new baseline. The
    // calls pair and may nest; they need not wait for the document to be watched.
    void beginOwnAccess(Document* document);
    void endOwnAccess(Document* document);

protected:
    unsigned int run() override;

private:
    struct FileState {
        bool exists = false;
        bool readonly = false;
        FILETIME written{};
        unsigned long long size = 0;
    };
    struct Entry {
        ztk::auto_ptr<Document> document;
        ztk::string path;
        FileState state;
    };

    static FileState readState(const ztk::string& path);
    void poll();

    ZMsg::Sender& m_sender;
    ZMsg::UID m_idA;
    ZMsg::UID m_idB;
    ztk::auto_ptr<ThreadContainer> m_threads;
    HANDLE m_stop;
    bool m_launched = false;
    ztk::crit_sect m_lock;
    std::vector<Entry> m_entries;
    // The documents at their own file now, with the depth of their accesses.
    std::vector<std::pair<const Document*, unsigned>> m_ownAccesses;
};

} // namespace Zfw

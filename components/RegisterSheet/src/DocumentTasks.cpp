#include "DocumentTasks.h"

namespace RegisterDocument {

// A document without a file has nothing to read.
void RegisterSheet::LoadTask::run()
{
    m_succeeded = m_document.getPath().empty();
}

// Only documents with a file are saved; the CSV writer is not here yet.
void RegisterSheet::SaveTask::run()
{
    m_succeeded = false;
}

} // namespace RegisterDocument

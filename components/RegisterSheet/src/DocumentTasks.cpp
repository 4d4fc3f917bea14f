#include "DocumentTasks.h"

#include "DocumentFile.h"

namespace RegisterDocument {

// A document without a file has nothing to read.
void RegisterSheet::LoadTask::run()
{
    m_succeeded = m_document.getPath().empty();
}

void RegisterSheet::SaveTask::run()
{
    try {
        m_succeeded = saveCsv(m_document, m_projectChips);
    } catch (...) {
        m_succeeded = false;
    }
    if (m_succeeded)
        m_document.setModifiedFlag(false);
}

} // namespace RegisterDocument

/*
 * Runs the CSV reader and writer as tasks that turn any exception into a false result, so nothing
 * escapes run() and the outcome is read from succeeded().
 */
#include "DocumentTasks.h"

#include "DocumentFile.h"
#include "DocumentLoad.h"

namespace RegisterDocument {

void RegisterSheet::LoadTask::run()
{
    if (m_document.getPath().empty()) {
        m_succeeded = true;
        return;
    }
    try {
        const IKV_ProjectPtr project(m_project.get(), false);
        m_succeeded = loadCsv(m_document, project, m_dialogs);
    } catch (...) {
        m_succeeded = false;
    }
}

void RegisterSheet::SaveTask::run()
{
    try {
        m_succeeded = saveCsv(m_document, m_projectChips);
    } catch (...) {
        m_succeeded = false;
    }
    // A failed save leaves the modified flag untouched.
    if (m_succeeded)
        m_document.setModifiedFlag(false);
}

} // namespace RegisterDocument

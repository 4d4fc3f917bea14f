// The document's load and save tasks, run on its worker. Each ends with a result flag.
#pragma once

#include "RegisterSheet.h"

#include "CKavrel7Pointers.h"
#include "kcl/GIT_Ptr.h"

namespace RegisterDocument {

class LoadDialogs;

// Reads the CSV file over the chips of the project (taken on the worker from the table), asking
// the user through the dialogs. A document without a file has nothing to read and loads.
class RegisterSheet::LoadTask : public kcl::Task {
public:
    LoadTask(RegisterSheet& document, const kcl::GIT_Ptr<IKV_Project>& project, LoadDialogs& dialogs)
        : m_document(document), m_project(project), m_dialogs(dialogs)
    {
    }
    void run() override;
    bool succeeded() const { return m_succeeded; }

private:
    RegisterSheet& m_document;
    kcl::GIT_Ptr<IKV_Project> m_project;
    LoadDialogs& m_dialogs;
    bool m_succeeded = false;
};

// Writes the CSV file; on success clears the document's modified flag. Any failure leaves the
// result false and the file as it was.
class RegisterSheet::SaveTask : public kcl::Task {
public:
    SaveTask(RegisterSheet& document, unsigned projectChips) : m_document(document), m_projectChips(projectChips) {}
    void run() override;
    bool succeeded() const { return m_succeeded; }

private:
    RegisterSheet& m_document;
    unsigned m_projectChips;
    bool m_succeeded = false;
};

} // namespace RegisterDocument

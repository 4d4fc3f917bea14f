// The document's load and save tasks, run on its worker. Each ends with a result flag.
#pragma once

#include "RegisterSheet.h"

namespace RegisterDocument {

class RegisterSheet::LoadTask : public kcl::Task {
public:
    explicit LoadTask(RegisterSheet& document) : m_document(document) {}
    void run() override;
    bool succeeded() const { return m_succeeded; }

private:
    RegisterSheet& m_document;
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

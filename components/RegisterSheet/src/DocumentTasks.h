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

class RegisterSheet::SaveTask : public kcl::Task {
public:
    explicit SaveTask(RegisterSheet& document) : m_document(document) {}
    void run() override;
    bool succeeded() const { return m_succeeded; }

private:
    RegisterSheet& m_document;
    bool m_succeeded = false;
};

} // namespace RegisterDocument

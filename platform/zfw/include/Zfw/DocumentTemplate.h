#pragma once

#include <vector>

#include "Zfw/Document.h"
#include "Zfw/TemplateObject.h"
#include "Zfw/ZfwExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/string.h"

namespace Zfw {

class FilesWatchThread;

// A template that makes and keeps the documents of its file types.
class ZFW_API DocumentTemplate : public TemplateObject {
public:
    // threaded: long document actions may run on a worker thread (read by the window layer).
    explicit DocumentTemplate(bool threaded);
    ~DocumentTemplate() override;

    ztk::auto_ptr<Profile> matchDocProfile(const char* fileName) override;
    // Caption and priority of the template as an open-as choice; by default none (empty, 0).
    virtual void getOpenAsData(ztk::string& caption, unsigned long& priority);
    // Closes every document; false (refused) at the first that may not close or does not.
    virtual bool closeAllDocuments();
    // Creates (or finds) the document, loads it silently unless loaded, opens it; null when
    // loading or opening fails.
    virtual ztk::auto_ptr<Document> tryToOpenDocument(const char* path);
    // A new document for the path with the profile matching it (else the default profile).
    virtual ztk::auto_ptr<Document> createDocumentObject(const char* path);

    // The template's document for the path: the open one with that path (compared without
    // regard to case), else a new one. An empty or null path gives a new document without a
    // file.
    ztk::auto_ptr<Document> createDocument(const char* path);
    unsigned long getDocumentsNumber() const { return static_cast<unsigned long>(m_documents.size()); }
    // Null past the end.
    ztk::auto_ptr<Document> getDocument(unsigned long index) const;

    // 0 an ordinary template, 1 a fall-back one (skipped when a file's template is chosen).
    unsigned long getDocTemplateType() const { return m_docTemplateType; }
    bool isThreaded() const { return m_threaded; }

    // May be null.
    ztk::auto_ptr<FilesWatchThread> getWatchThread() const;
    void setWatchThread(const ztk::auto_ptr<FilesWatchThread>& thread);

protected:
    // The component's document class.
    virtual ztk::auto_ptr<Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) = 0;
    void setDocTemplateType(unsigned long type) { m_docTemplateType = type; }

private:
    friend class Document;
    void forgetDocument(Document* document);

    bool m_threaded;
    unsigned long m_docTemplateType = 0;
    std::vector<ztk::auto_ptr<Document>> m_documents;
    ztk::auto_ptr<FilesWatchThread> m_watchThread;
};

} // namespace Zfw

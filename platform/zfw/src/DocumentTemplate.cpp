/*
 * Keeps the list of documents of one template and finds, makes, loads, opens and closes them.
 * tryToOpenDocument goes through createDocument, which answers the listed document for a known
 * path or lists a new one, then loads it if needed and opens it. Document::close calls back into
 * forgetDocument, which takes the document off the list.
 */
#include "Zfw/DocumentTemplate.h"

#include <windows.h>

#include <algorithm>

#include "Zfw/FilesWatchThread.h"

namespace Zfw {

DocumentTemplate::DocumentTemplate(bool threaded) : m_threaded(threaded) {}

DocumentTemplate::~DocumentTemplate() = default;

ztk::auto_ptr<TemplateObject::Profile> DocumentTemplate::matchDocProfile(const char* fileName)
{
    return TemplateObject::matchDocProfile(fileName);
}

void DocumentTemplate::getOpenAsData(ztk::string& caption, unsigned long& priority)
{
    caption.clear();
    priority = 0;
}

bool DocumentTemplate::closeAllDocuments()
{
    // Works on a copy, since each successful close erases the document from m_documents. The first
    // refusal ends the loop; documents closed before it stay closed.
    for (ztk::auto_ptr<Document> document : std::vector<ztk::auto_ptr<Document>>(m_documents)) {
        if (!document->canClose() || !document->close())
            return false;
    }
    return true;
}

ztk::auto_ptr<Document> DocumentTemplate::tryToOpenDocument(const char* path)
{
    ztk::auto_ptr<Document> document = createDocument(path);
    if (!document)
        return document;
    // createDocument may answer a document that is already loaded; loading it again would replace
    // its content.
    if (!document->isLoaded() && !document->load(true)) {
        // A new document is listed before it is loaded, so a failed load must take it off again,
        // or the next request for the path would find it.
        forgetDocument(document.get());
        return ztk::auto_ptr<Document>();
    }
    if (!document->open())
        return ztk::auto_ptr<Document>();
    return document;
}

ztk::auto_ptr<Document> DocumentTemplate::createDocumentObject(const char* path)
{
    ztk::auto_ptr<Profile> profile;
    if (path && *path)
        profile = matchDocProfile(path);
    // Reached without a path or when no profile matches; the profile stays null when the template
    // has none.
    if (!profile)
        profile = getDefaultProfile();
    return createDocumentInstance(profile);
}

ztk::auto_ptr<Document> DocumentTemplate::createDocument(const char* path)
{
    bool hasFile = path && *path;
    ztk::path file(hasFile ? path : "");
    if (hasFile) {
        // Paths compare without regard to case: "C:\A.TXT" finds an open "c:\a.txt". A request
        // without a path skips the search and makes a new document.
        for (const ztk::auto_ptr<Document>& document : m_documents)
            if (lstrcmpiA(document->getPath().c_str(), file.c_str()) == 0)
                return document;
    }
    ztk::auto_ptr<Document> document = createDocumentObject(hasFile ? path : "");
    if (!document)
        return document;
    document->setPath(file);
    m_documents.push_back(document);
    return document;
}

ztk::auto_ptr<Document> DocumentTemplate::getDocument(unsigned long index) const
{
    return index < m_documents.size() ? m_documents[index] : ztk::auto_ptr<Document>();
}

ztk::auto_ptr<FilesWatchThread> DocumentTemplate::getWatchThread() const { return m_watchThread; }

void DocumentTemplate::setWatchThread(const ztk::auto_ptr<FilesWatchThread>& thread) { m_watchThread = thread; }

void DocumentTemplate::forgetDocument(Document* document)
{
    auto found = std::find_if(m_documents.begin(), m_documents.end(),
                              [document](const ztk::auto_ptr<Document>& held) { return held.get() == document; });
    if (found != m_documents.end())
        m_documents.erase(found);
}

} // namespace Zfw

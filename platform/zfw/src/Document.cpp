/*
 * Carries a document through create or load, save, open and close, leaving the file work and the
 * refusals to the virtual on... hooks. A successful create, load or reload marks the document
 * loaded and unmodified; save and saveAs refuse one that is not loaded. Load, reload, save and
 * saveAs run inside an OwnFileAccess, so the template's watch does not report them. Views join in
 * their constructor and leave in their destructor. Open hands the document to the watch, and close
 * takes it out of both the watch and the template.
 */
#include "Zfw/Document.h"

#include <windows.h>

#include <algorithm>

#include "Zfw/DocumentTemplate.h"
#include "Zfw/FilesWatchThread.h"

namespace Zfw {

namespace {

// The document's own reading or writing of its file, which its template's watch does not take
// for a change from outside.
class OwnFileAccess {
public:
    explicit OwnFileAccess(Document& document) : m_document(document), m_watch(document.getTemplate().getWatchThread())
    {
        if (m_watch)
            m_watch->beginOwnAccess(&m_document);
    }
    ~OwnFileAccess()
    {
        if (m_watch)
            m_watch->endOwnAccess(&m_document);
    }
    OwnFileAccess(const OwnFileAccess&) = delete;
    OwnFileAccess& operator=(const OwnFileAccess&) = delete;

private:
    Document& m_document;
    // Holding the watch here makes the destructor end the access on the same object that began it,
    // even if the template is given another watch meanwhile.
    ztk::auto_ptr<FilesWatchThread> m_watch;
};

} // namespace

DocumentView::DocumentView(Document& document) : m_document(document)
{
    m_document.attachView(this);
}

DocumentView::~DocumentView()
{
    m_document.detachView(this);
}

void DocumentView::updateTitle(const ztk::string&) {}

bool DocumentView::close() { return false; }

Document::Document(DocumentTemplate& docTemplate, const ztk::auto_ptr<TemplateObject::Profile>& profile)
    : m_template(docTemplate), m_profile(profile)
{
}

Document::~Document() = default;

void Document::setModifiedFlag(bool modified) { m_modified = modified; }
bool Document::getModifiedFlag() const { return m_modified; }
bool Document::canClose() { return true; }
bool Document::onReload() { return onLoad(false); }
bool Document::onOpen() { return true; }
bool Document::onClose() { return true; }
bool Document::onCommand(const char*, bool) { return false; }

void Document::updateTitles()
{
    ztk::string title(m_path.find_filename());
    // Loops over a copy, because a view that joins or leaves during the call changes m_views and
    // would invalidate its iterators.
    for (DocumentView* view : std::vector<DocumentView*>(m_views))
        view->updateTitle(title);
}

bool Document::create(bool writeFile)
{
    if (!onCreate())
        return false;
    m_loaded = true;
    setModifiedFlag(false);
    // With a file to write, the result is that of save; the document counts as loaded even when
    // that save fails.
    if (writeFile && !m_path.empty())
        return save();
    return true;
}

bool Document::load(bool silent)
{
    const OwnFileAccess own(*this);
    if (!onLoad(silent))
        return false;
    m_loaded = true;
    setModifiedFlag(false);
    return true;
}

bool Document::save()
{
    const OwnFileAccess own(*this);
    if (m_path.empty() || !m_loaded)
        return false;
    if (!onSave())
        return false;
    setModifiedFlag(false);
    return true;
}

bool Document::saveAs(const char* path)
{
    if (!path || !*path || !m_loaded)
        return false;
    // Spans the path's change and its return after a failed save.
    const OwnFileAccess own(*this);
    // save works on m_path, so the new path must be in place before the call. The access begun
    // above is still open when the old path comes back, so the watch takes its new baseline from
    // whichever path the document ends up with.
    ztk::path previous = m_path;
    m_path = path;
    if (!save()) {
        m_path = previous;
        return false;
    }
    return true;
}

bool Document::reload()
{
    const OwnFileAccess own(*this);
    if (!onReload())
        return false;
    m_loaded = true;
    setModifiedFlag(false);
    return true;
}

bool Document::open()
{
    if (!onOpen())
        return false;
    // Every kind of document is watched once it is shown, whatever its binding does.
    if (ztk::auto_ptr<FilesWatchThread> watch = m_template.getWatchThread())
        watch->addDocument(this);
    return true;
}

bool Document::close()
{
    if (!onClose())
        return false;
    // The watch and the template both drop their references below; this one keeps the object alive
    // until the function returns.
    ztk::auto_ptr<Document> keep(this);
    {
        // m_closing is true just while the views are closing; the destructor clears it even when a
        // view throws.
        struct Closing {
            bool& flag;
            explicit Closing(bool& closing) : flag(closing) { flag = true; }
            ~Closing() { flag = false; }
        } closing(m_closing);
        // A copy again: a view destroyed by its close detaches itself from m_views in the middle
        // of the loop.
        for (DocumentView* view : std::vector<DocumentView*>(m_views))
            view->close();
    }
    // A closed document is watched no more, whoever handed it to the watch.
    ztk::auto_ptr<FilesWatchThread> watch = m_template.getWatchThread();
    if (watch)
        watch->removeDocument(this);
    m_template.forgetDocument(this);
    return true;
}

bool Document::runCommand(const char* relativeUrl, bool flag) { return onCommand(relativeUrl ? relativeUrl : "", flag); }

bool Document::isReadonly() const
{
    if (m_path.empty())
        return false;
    DWORD attributes = GetFileAttributesA(m_path.c_str());
    // The failure value has every bit set, so without the first test a missing file would count as
    // read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

DocumentView* Document::getView(unsigned long index) const
{
    return index < m_views.size() ? m_views[index] : nullptr;
}

void Document::attachView(DocumentView* view) { m_views.push_back(view); }

void Document::detachView(DocumentView* view)
{
    auto found = std::find(m_views.begin(), m_views.end(), view);
    if (found != m_views.end())
        m_views.erase(found);
}

} // namespace Zfw

#pragma once

#include <vector>

#include "Zfw/TemplateObject.h"
#include "Zfw/ZfwExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/path.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Zfw {

class Document;
class DocumentTemplate;

// A window (or other view) that shows a document: it joins the document's views when made and
// leaves them when destroyed. The document must outlive its views.
class ZFW_API DocumentView {
public:
    explicit DocumentView(Document& document);
    DocumentView(const DocumentView&) = delete;
    DocumentView& operator=(const DocumentView&) = delete;
    virtual ~DocumentView();

    virtual void onUpdate(unsigned long hint, ztk::ref_obj* object) = 0;
    virtual void updateTitle(const ztk::string& title);
    // True when the view is gone afterwards; by default nothing closes.
    virtual bool close();

    Document& getDocument() const { return m_document; }

private:
    Document& m_document;
};

// A document of a template, kept by the template until it closes. The component supplies the
// file work (onCreate, onLoad, onSave, onReload) on the document's path.
class ZFW_API Document : public ztk::ref_obj {
public:
    Document(DocumentTemplate& docTemplate, const ztk::auto_ptr<TemplateObject::Profile>& profile);
    ~Document() override;

    virtual void setModifiedFlag(bool modified);
    virtual bool getModifiedFlag() const;
    // May the document close? By default always.
    virtual bool canClose();
    virtual bool onCreate() = 0;
    virtual bool onLoad(bool silent) = 0;
    virtual bool onSave() = 0;
    virtual void onActivate() = 0;
    // By default loads the file again (not silent).
    virtual bool onReload();
    virtual void onDeactivate() = 0;
    // Shows the document; by default nothing to show (true).
    virtual bool onOpen();
    virtual bool onClose();
    virtual bool onCommand(const char* text, bool flag);
    // Titles every view with the file name of the path.
    virtual void updateTitles();

    // A new document: onCreate; with writeFile also saved at once to its path (when it has one).
    bool create(bool writeFile);
    bool load(bool silent);
    // False for a document without a path or that was neither created nor loaded (nothing is
    // written over a file it never read).
    bool save();
    // Saves under the new path; on failure the document keeps its old path.
    bool saveAs(const char* path);
    bool reload();
    // onOpen; a document shown joins the template's watch thread (when it has one).
    bool open();
    // onClose; when it agrees, every view is asked to close, the watch thread forgets the
    // document and the template lets it go. Whether the document may close (canClose) is the
    // caller's to ask first: its views close without asking again.
    bool close();
    // True while close() asks the views to close.
    bool isClosing() const { return m_closing; }
    bool runCommand(const char* relativeUrl, bool flag);

    // The file's read-only attribute, as it is now; false without a file.
    bool isReadonly() const;
    bool isLoaded() const { return m_loaded; }
    const ztk::path& getPath() const { return m_path; }
    DocumentTemplate& getTemplate() const { return m_template; }
    // May be null.
    ztk::auto_ptr<TemplateObject::Profile> getProfile() const { return m_profile; }

    unsigned long getViewsNumber() const { return static_cast<unsigned long>(m_views.size()); }
    // Null past the end; views in the order they were made.
    DocumentView* getView(unsigned long index) const;

private:
    friend class DocumentView;
    friend class DocumentTemplate;
    void attachView(DocumentView* view);
    void detachView(DocumentView* view);
    void setPath(const ztk::path& path) { m_path = path; }

    DocumentTemplate& m_template;
    ztk::auto_ptr<TemplateObject::Profile> m_profile;
    ztk::path m_path;
    bool m_modified = false;
    bool m_loaded = false;
    bool m_closing = false;
    std::vector<DocumentView*> m_views;
};

} // namespace Zfw

/*
 * Ties a document to its MFC frames and asks the user whatever opening, saving and closing need.
 * Menu commands lead to saveWithPrompts, saveUnderChosenName or canClose, and
 * ThreadDocProjectAgent does the actual writing. Closing a modified document goes through the same
 * save path, so a failed or cancelled save also stops the close. A document can have several
 * views, but only those that are DocumentFrame objects count as frames, and that count decides
 * about file watching and the numbering of titles.
 */
#include "Zfw/Mfc/Document.h"

#include <afxdlgs.h>

#include <vector>

#include "Resource.h"
#include "ResourceString.h"
#include "Zfw/FilesWatchThread.h"
#include "Zfw/MRUAgent.h"
#include "Zfw/Mfc/DocumentFrame.h"
#include "Zfw/Mfc/DocumentTemplate.h"
#include "Zfw/Mfc/FileOpenSaveDlgEx.h"
#include "Zfw/Mfc/Ids.h"
#include "Zfw/Mfc/MessageBoxDialog.h"
#include "Zfw/Mfc/ResSwitcher.h"
#include "Zfw/Mfc/ThreadDocProjectAgent.h"

namespace Zfw {
namespace Mfc {

namespace {

// A text of this library's string table with the path put in for its "%s".
ztk::string libraryText(unsigned int stringId, const char* path)
{
    // The switcher must live until the string is loaded, because the id belongs to this library's
    // resources.
    ResSwitcher ownResources;
    ztk::string text;
    text.format(loadResourceString(stringId).c_str(), path);
    return text;
}

ztk::string libraryText(unsigned int stringId)
{
    ResSwitcher ownResources;
    return loadResourceString(stringId);
}

MessageBoxDialog::MessageBoxResult ask(const ztk::string& text, unsigned long flags)
{
    return MessageBoxDialog::messageBox(text, ztk::string(), flags);
}

} // namespace

BEGIN_MESSAGE_MAP(Document, CCmdTarget)
    ON_COMMAND(Ids::MID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(Ids::MID_FILE_SAVE, OnFileSave)
    ON_COMMAND(Ids::MID_FILE_SAVE_AS, OnFileSaveAs)
    ON_UPDATE_COMMAND_UI(Ids::MID_FILE_CLOSE, OnUpdateFileClose)
    ON_UPDATE_COMMAND_UI(Ids::MID_FILE_SAVE, OnUpdateFileSave)
    ON_UPDATE_COMMAND_UI(Ids::MID_FILE_SAVE_AS, OnUpdateFileSaveAs)
END_MESSAGE_MAP()

Document::Document(Zfw::DocumentTemplate& coreTemplate, const ztk::auto_ptr<TemplateObject::Profile>& profile)
    : CCmdTarget(), Zfw::Document(coreTemplate, profile)
{
}

Document::~Document() = default;

// Counts only the views that are frames. With views frame A, another view, frame B, index 1 skips
// the middle one and returns B. An index past the last frame gives null.
DocumentFrame* Document::getFrame(unsigned long frameIndex) const
{
    unsigned long seen = 0;
    for (unsigned long i = 0; i < getViewsNumber(); ++i) {
        // The test of frame comes first, so seen grows only for real frames.
        if (auto* frame = dynamic_cast<DocumentFrame*>(getView(i)); frame && seen++ == frameIndex)
            return frame;
    }
    return nullptr;
}

unsigned long Document::countFrames()
{
    unsigned long frames = 0;
    for (unsigned long i = 0; i < getViewsNumber(); ++i)
        if (dynamic_cast<DocumentFrame*>(getView(i)))
            ++frames;
    return frames;
}

// A document that already has a frame gets its first one activated instead of a second window.
// Without a frame, a view is opened through the MFC template; a template of another type makes the
// call fail.
bool Document::onOpen()
{
    if (countFrames() != 0) {
        CFrameWnd* window = getFrame(0)->getFrame();
        CWnd* mainWindow = AfxGetMainWnd();
        if (window && mainWindow)
            mainWindow->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window->GetSafeHwnd()), 0);
    } else if (auto* mfcTemplate = dynamic_cast<DocumentTemplate*>(&getTemplate())) {
        mfcTemplate->openView(*this);
    } else {
        return false;
    }
    // The count is taken again here because openView may have just added the first frame. A
    // document with two or more frames is not handed to the watch thread.
    ztk::auto_ptr<FilesWatchThread> watch = getTemplate().getWatchThread();
    if (countFrames() == 1 && watch)
        watch->addDocument(this);
    return true;
}

bool Document::onClose()
{
    // Undoes the registration made in onOpen; a template without a watch thread needs nothing.
    if (ztk::auto_ptr<FilesWatchThread> watch = getTemplate().getWatchThread())
        watch->removeDocument(this);
    return true;
}

// Returns true when the document may go away. An unmodified document is never asked about. Yes
// depends on the save succeeding, No drops the changes, and Cancel or any other result keeps the
// document open.
bool Document::canClose()
{
    if (!getModifiedFlag())
        return true;
    switch (ask(libraryText(IDS_DOC_SAVE_CHANGES, getPath().c_str()),
                MessageBoxDialog::kYes | MessageBoxDialog::kNo | MessageBoxDialog::kCancel | MessageBoxDialog::kIconWarning)) {
    case MessageBoxDialog::eYes:
        return saveWithPrompts();
    case MessageBoxDialog::eNo:
        return true;
    default:
        return false;
    }
}

// Only a read-only document leads to a question: OK sends the caller on to choose another name,
// anything else gives up the save.
Document::save_type Document::canSave()
{
    if (!isReadonly())
        return save_in_place;
    return ask(libraryText(IDS_DOC_READONLY_SAVE_AS, getPath().c_str()),
               MessageBoxDialog::kOK | MessageBoxDialog::kCancel | MessageBoxDialog::kIconWarning) == MessageBoxDialog::eOK
               ? save_under_other_name
               : do_not_save;
}

// Returns true only when the document was really written, which canClose relies on before letting
// changes go.
bool Document::saveWithPrompts()
{
    switch (canSave()) {
    case do_not_save:
        return false;
    case save_under_other_name:
        return saveUnderChosenName();
    default:
        break;
    }
    if (ThreadDocProjectAgent::saveDocument(*this))
        return true;
    ask(libraryText(IDS_DOC_CANNOT_SAVE, getPath().c_str()), MessageBoxDialog::kOK | MessageBoxDialog::kIconError);
    return false;
}

bool Document::saveUnderChosenName()
{
    ztk::path initialPath(getPath());
    // The name is offered without its extension, so that the chosen filter can supply one.
    initialPath.remove_extension();
    FileOpenSaveDlgEx dialog(AfxGetMainWnd(), FileOpenSaveDlgEx::Save, OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                             ztk::string(initialPath.c_str()), ztk::string(), true);
    // The document's own profile is added first, because the dialog starts on its first filter.
    ztk::auto_ptr<TemplateObject::Profile> own = getProfile();
    if (own)
        dialog.addFilter("*" + own->getFilterExt(), own->getFilterName());
    for (unsigned long i = 0; i < getTemplate().getNumberOfProfiles(); ++i) {
        ztk::auto_ptr<TemplateObject::Profile> other = getTemplate().getProfile(i);
        // The own profile is already in the list; comparing the pointers keeps it from being added
        // again.
        if (other && other != own)
            dialog.addFilter("*" + other->getFilterExt(), other->getFilterName());
    }
    if (!dialog.doModal())
        return false;

    ztk::path chosen = dialog.getSelectedPath(0);
    // Only a successful save enters the recent files list; a failure is reported with the chosen
    // path, not the old one.
    bool saved = ThreadDocProjectAgent::saveAsDocument(*this, chosen);
    if (saved) {
        if (ztk::auto_ptr<MRUAgent> recent = getTemplate().getMRU())
            recent->addFileToMRU(chosen.c_str());
    } else {
        ask(libraryText(IDS_DOC_CANNOT_SAVE, chosen.c_str()), MessageBoxDialog::kOK | MessageBoxDialog::kIconWarning);
    }
    // Path and read-only state may have changed, and both are part of the title.
    updateTitles();
    return saved;
}

void Document::OnFileSave() { saveWithPrompts(); }

void Document::OnFileSaveAs() { saveUnderChosenName(); }

void Document::OnFileClose()
{
    // The question comes before close, while the user can still cancel.
    if (canClose())
        close();
}

void Document::OnUpdateFileClose(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }
void Document::OnUpdateFileSave(CCmdUI* cmdUI) { cmdUI->Enable(getModifiedFlag()); }
void Document::OnUpdateFileSaveAs(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }

// With one frame every view gets the plain title. With more, only frames get one, numbered in view
// order: "a.txt" in two frames becomes "a.txt:1" and "a.txt:2".
void Document::updateTitles()
{
    ztk::string title(getPath().find_filename());
    if (isReadonly())
        title += libraryText(IDS_DOC_READONLY_TITLE);
    unsigned long frames = countFrames();
    // The views change only through windows, which this does not touch.
    std::vector<Zfw::DocumentView*> views;
    for (unsigned long i = 0; i < getViewsNumber(); ++i)
        views.push_back(getView(i));
    // Raised before use, so numbering starts at 1.
    unsigned long number = 0;
    for (Zfw::DocumentView* view : views) {
        if (frames == 1) {
            view->updateTitle(title);
        } else if (dynamic_cast<DocumentFrame*>(view)) {
            ztk::string numbered;
            numbered.format("%s:%lu", title.c_str(), ++number);
            view->updateTitle(numbered);
        }
    }
}

} // namespace Mfc
} // namespace Zfw

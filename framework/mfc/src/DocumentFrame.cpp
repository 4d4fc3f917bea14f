/*
 * The window side of a document: it shows title, icon and accelerators and decides what closing a
 * window means for the document. Icon and accelerators come from the document's profile, or from
 * the template's default profile. Titles are worked out by the document, which calls back into
 * updateTitle for its views.
 */
#include "Zfw/Mfc/DocumentFrame.h"

#include "Zfw/Mfc/Document.h"
#include "Zfw/Mfc/DocumentTemplate.h"

namespace Zfw {
namespace Mfc {

namespace {
constexpr UINT kMfcWindowNew = 57648;
} // namespace

BEGIN_MESSAGE_MAP(DocumentFrame, Worksheet)
    ON_COMMAND(kMfcWindowNew, OnWindowNew)
END_MESSAGE_MAP()

DocumentFrame::DocumentFrame(Document& document) : DocumentFrameHold(document), DocumentView(document, this)
{
    setIconShared();
}

DocumentFrame::~DocumentFrame() = default;

// The frame was made from an MFC document.
Document& DocumentFrame::getMfcDocument() const { return static_cast<Document&>(getDocument()); }

// Both the document's profile and the default may be null, so callers must check the result.
ztk::auto_ptr<TemplateObject::Profile> DocumentFrame::getShownProfile() const
{
    ztk::auto_ptr<TemplateObject::Profile> profile = getDocument().getProfile();
    return profile ? profile : getDocument().getTemplate().getDefaultProfile();
}

HICON DocumentFrame::onGetIcon()
{
    ztk::auto_ptr<TemplateObject::Profile> profile = getShownProfile();
    return profile ? profile->getIcon() : nullptr;
}

HACCEL DocumentFrame::onGetAccelTable()
{
    ztk::auto_ptr<TemplateObject::Profile> profile = getShownProfile();
    return profile ? profile->getAccelTable() : nullptr;
}

// Closing one of several frames leaves the document open, so nothing is asked. Only the last frame
// asks canClose and, if that agrees, runs the document's onClose; a refusal keeps the window.
bool DocumentFrame::onClose()
{
    Document& document = getMfcDocument();
    // The document closes its frames: whether it may close was asked before (asked again, a
    // user who answered No at File > Exit would be asked twice).
    if (document.isClosing())
        return true;
    if (document.countFrames() != 1)
        return true;
    return document.canClose() && document.onClose();
}

bool DocumentFrame::onCreateClient(CREATESTRUCT*, CCreateContext*) { return true; }

void DocumentFrame::updateTitles() { getMfcDocument().updateTitles(); }

void DocumentFrame::onUpdate(unsigned long, ztk::ref_obj*) {}

void DocumentFrame::updateTitle(const ztk::string& title)
{
    setTitle(title);
    // The title can be set before a frame window exists; it is then only stored.
    if (CFrameWnd* frame = getFrame())
        frame->OnUpdateFrameTitle(TRUE);
}

bool DocumentFrame::close() { return closeFrameWindow(); }

void DocumentFrame::OnWindowNew()
{
    // Opens another view on the same document; a template of another type ignores the command.
    if (auto* docTemplate = dynamic_cast<DocumentTemplate*>(&getDocument().getTemplate()))
        docTemplate->cloneView(this);
}

} // namespace Mfc
} // namespace Zfw

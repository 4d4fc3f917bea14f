/*
 * Backs a framework document with the edit kit's model: creating, loading, reloading, saving and
 * the modified flag all end in calls on m_model, whose BOOL answers become bool. A load passes the
 * file check before the model is touched. Command text is parsed and applied to the view of the
 * frame that commandFrame picks.
 */
#include "EditorDocument.h"

#include "CaretCommand.h"
#include "EditorFrame.h"
#include "EditorView.h"
#include "TextFileCheck.h"

#include "Mdx/IMdiShell.h"
#include "ztk/exception.h"

namespace EditPanes {

EditorDocument::EditorDocument(Zfw::DocumentTemplate& docTemplate,
                               const ztk::auto_ptr<Zfw::TemplateObject::Profile>& profile)
    : Document(docTemplate, profile)
{
}

EditorDocument::~EditorDocument() = default;

void EditorDocument::applyLanguage()
{
    const ztk::string language = languageName();
    if (!language.empty())
        m_model.SetLanguage(language.c_str());
}

bool EditorDocument::onCreate()
{
    applyLanguage();
    m_model.NewText();
    return true;
}

bool EditorDocument::onLoad(bool silent)
{
    try {
        // The check reports a refusal by throwing. It runs before the language is set and the file
        // is read, so a refused file leaves the model as it was.
        checkTextFile(getPath().c_str(), incompatibleMessage(), tooLongMessage());
    } catch (const ztk::exception& refused) {
        if (!silent)
            AfxMessageBox(refused.get_message().c_str(), MB_ICONERROR);
        return false;
    }
    applyLanguage();
    return m_model.ReadFile(getPath().c_str()) != FALSE;
}

bool EditorDocument::onReload()
{
    return m_model.ReadFile(getPath().c_str()) != FALSE;
}

bool EditorDocument::onSave()
{
    return m_model.WriteFile(getPath().c_str()) != FALSE;
}

bool EditorDocument::getModifiedFlag() const
{
    return m_model.GetModified() != FALSE;
}

void EditorDocument::setModifiedFlag(bool modified)
{
    m_model.SetModified(modified ? TRUE : FALSE);
}

EditorFrame* EditorDocument::commandFrame()
{
    const ztk::auto_ptr<Zcm::CompMgrImp> manager = componentManager();
    const ztk::auto_ptr<Zcm::Interface> found = manager ? manager->createInterface(Mdx::IMdiShell::ID)
                                                        : ztk::auto_ptr<Zcm::Interface>();
    auto* shell = dynamic_cast<Mdx::IMdiShell*>(found.get());
    if (shell) {
        // The active worksheet may be of another kind or show another document; the cast rules out
        // the first and the address comparison the second.
        auto* active = dynamic_cast<EditorFrame*>(shell->getActiveWorksheet());
        if (active && &active->getMfcDocument() == this)
            return active;
    }
    for (unsigned long index = 0; index < getViewsNumber(); ++index) {
        if (auto* frame = dynamic_cast<EditorFrame*>(getView(index))) {
            // Without a shell the frame is still returned, only not brought to the front.
            if (shell)
                shell->activateWorksheet(frame);
            return frame;
        }
    }
    return nullptr;
}

bool EditorDocument::onCommand(const char* text, bool)
{
    EditorFrame* frame = commandFrame();
    EditorView* view = frame ? frame->getView() : nullptr;
    // The command is dropped when the document has no frame or the frame's view has no window, yet
    // the answer below stays true.
    if (view && ::IsWindow(view->GetSafeHwnd()))
        applyCaretCommand(parseCaretCommand(text), *view->GetSECEditController(), *view);
    return true;
}

} // namespace EditPanes

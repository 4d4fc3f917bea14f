// A text document of an editor component: the edit kit's model, filled from and written to the
// document's file, with the file check before a load and the caret command.
#pragma once

#include <afxwin.h>

#include <secedit.h>

#include "Zcm/CompMgrImp.h"
#include "Zfw/Mfc/Document.h"

namespace EditPanes {

class EditorFrame;

class EditorDocument : public Zfw::Mfc::Document {
public:
    EditorDocument(Zfw::DocumentTemplate& docTemplate, const ztk::auto_ptr<Zfw::TemplateObject::Profile>& profile);
    ~EditorDocument() override;

    SECEdit& model() { return m_model; }

    bool onCreate() override;
    // Checks the file, sets the language and reads it; a refused file answers false, with a
    // message box unless silent.
    bool onLoad(bool silent) override;
    // Reads the file again (no check, no language change).
    bool onReload() override;
    bool onSave() override;
    void onActivate() override {}
    void onDeactivate() override {}
    bool getModifiedFlag() const override;
    void setModifiedFlag(bool modified) override;
    // Moves the caret of this document's frame (see CaretCommand); always true.
    bool onCommand(const char* text, bool flag) override;

protected:
    // The language new and loaded documents show; empty keeps the model's.
    virtual ztk::string languageName() const = 0;
    // The messages of the file check.
    virtual ztk::string incompatibleMessage() const = 0;
    virtual ztk::string tooLongMessage() const = 0;
    virtual ztk::auto_ptr<Zcm::CompMgrImp> componentManager() const = 0;

private:
    void applyLanguage();
    // The active MDI child when it shows this document, else its first frame, activated.
    EditorFrame* commandFrame();

    SECEdit m_model;
};

} // namespace EditPanes

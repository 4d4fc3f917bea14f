#pragma once

#include <afxwin.h>

#include "Zfw/Document.h"
#include "Zfw/DocumentTemplate.h"
#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/auto_ptr.h"

namespace Zfw {
namespace Mfc {

class DocumentFrame;

// A framework document with MFC command routing (save, save as, close) and the save prompts.
// GUI thread only, but its load and save may run on the threaded agent's worker.
class ZFWMFC_API Document : public CCmdTarget, public Zfw::Document {
public:
    enum save_type { save_in_place = 0, save_under_other_name = 1, do_not_save = 2 };

    Document(Zfw::DocumentTemplate& coreTemplate, const ztk::auto_ptr<TemplateObject::Profile>& profile);
    ~Document() override;

    // A modified document asks whether to save it; Yes saves as the Save command does (a
    // read-only file is offered Save As) and lets it close only when that saved it.
    bool canClose() override;
    // Activates the first frame, or opens one through an MFC template (false for another
    // template); the document's first frame hands it to the template's file watch.
    bool onOpen() override;
    bool onClose() override;
    // The file name (marked read-only) on the only frame, or numbered "name:n" on each frame.
    void updateTitles() override;

    // The views that are document frames.
    virtual unsigned long countFrames();
    // In place unless the file is read-only: then the user chooses another name or nothing.
    virtual save_type canSave();

protected:
    afx_msg void OnFileClose();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();
    afx_msg void OnUpdateFileClose(CCmdUI* cmdUI);
    afx_msg void OnUpdateFileSave(CCmdUI* cmdUI);
    afx_msg void OnUpdateFileSaveAs(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()

private:
    DocumentFrame* getFrame(unsigned long frameIndex) const;
    // True when the document was saved.
    bool saveWithPrompts();
    bool saveUnderChosenName();
};

} // namespace Mfc
} // namespace Zfw

#pragma once

#include "Zfw/Mfc/DocumentFrameHold.h"
#include "Zfw/Mfc/DocumentView.h"
#include "Zfw/Mfc/Worksheet.h"
#include "Zfw/Mfc/ZfwMfcExport.h"

namespace Zfw {
namespace Mfc {

class Document;

// The worksheet that shows one document; a document may have several, and closes with the last.
class ZFWMFC_API DocumentFrame : private DocumentFrameHold, public Worksheet, public DocumentView {
public:
    // The frame shows the shared icon of its kind.
    explicit DocumentFrame(Document& document);
    ~DocumentFrame() override;

    Document& getMfcDocument() const;

    // The document's profile's, else the template's default profile's.
    HICON onGetIcon() override;
    HACCEL onGetAccelTable() override;
    // Only the document's last frame asks the document.
    bool onClose() override;
    bool onCreateClient(CREATESTRUCT* createStruct, CCreateContext* context) override;
    void updateTitles() override;

    void onUpdate(unsigned long hint, ztk::ref_obj* object) override;
    void updateTitle(const ztk::string& title) override;
    // True when the window is gone afterwards.
    bool close() override;

protected:
    afx_msg void OnWindowNew();
    DECLARE_MESSAGE_MAP()

private:
    ztk::auto_ptr<TemplateObject::Profile> getShownProfile() const;
};

} // namespace Mfc
} // namespace Zfw

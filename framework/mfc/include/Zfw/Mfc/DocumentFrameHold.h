// A document frame's counted hold on its document, the frame's first base so that it ends after
// the frame's view has left the document. A document that no view shows any more and that its
// template still keeps is closed there: a document goes with its last frame, so that opening its
// file again reads the file and not the copy the frame showed.
#pragma once

#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/auto_ptr.h"

namespace Zfw {
namespace Mfc {

class Document;

class ZFWMFC_API DocumentFrameHold {
protected:
    explicit DocumentFrameHold(Document& document);
    ~DocumentFrameHold();
    DocumentFrameHold(const DocumentFrameHold&) = delete;
    DocumentFrameHold& operator=(const DocumentFrameHold&) = delete;

private:
    ztk::auto_ptr<Document> m_held;
};

} // namespace Mfc
} // namespace Zfw

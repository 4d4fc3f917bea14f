// A document frame's counted hold on its document, a base of the frame ahead of the document
// frame so that it ends after the frame's view has left the document. A document that no view
// shows any more and that its template still keeps is closed there: the document goes with its
// last frame, so that opening its file again reads the file, and a document of the module's
// shared template (no document manager's) lets its worker and registers go before the module
// unloads.
#pragma once

#include "Zfw/Mfc/Document.h"
#include "ztk/auto_ptr.h"

namespace RegisterDocument {

class FrameDocumentHold {
protected:
    explicit FrameDocumentHold(Zfw::Mfc::Document& document) : m_held(&document) {}
    ~FrameDocumentHold();

private:
    ztk::auto_ptr<Zfw::Mfc::Document> m_held;
};

} // namespace RegisterDocument

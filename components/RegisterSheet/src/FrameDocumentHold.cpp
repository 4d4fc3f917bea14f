/*
 * Closes a document as its frame ends, provided that no view is left and the template still lists
 * it.
 */
#include "FrameDocumentHold.h"

#include "Zfw/DocumentTemplate.h"

namespace RegisterDocument {

namespace {

bool keptByTemplate(const Zfw::Document& document)
{
    // Compares addresses, so a document the template has already dropped is not closed again.
    const Zfw::DocumentTemplate& owner = document.getTemplate();
    for (unsigned long index = 0; index < owner.getDocumentsNumber(); ++index)
        if (owner.getDocument(index).get() == &document)
            return true;
    return false;
}

} // namespace

FrameDocumentHold::~FrameDocumentHold()
{
    try {
        if (m_held->getViewsNumber() == 0 && keptByTemplate(*m_held))
            m_held->close();
    } catch (...) {
        // The document goes with the hold all the same.
    }
}

} // namespace RegisterDocument

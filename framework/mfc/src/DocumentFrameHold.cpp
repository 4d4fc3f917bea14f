/*
 * Keeps a document for as long as its frame exists and closes it at the end if no view is left and
 * its template still lists it.
 */
#include "Zfw/Mfc/DocumentFrameHold.h"

#include "Zfw/DocumentTemplate.h"
#include "Zfw/Mfc/Document.h"

namespace Zfw {
namespace Mfc {

namespace {

bool keptByTemplate(const Zfw::Document& document)
{
    const Zfw::DocumentTemplate& owner = document.getTemplate();
    for (unsigned long index = 0; index < owner.getDocumentsNumber(); ++index)
        if (owner.getDocument(index).get() == &document)
            return true;
    return false;
}

} // namespace

DocumentFrameHold::DocumentFrameHold(Document& document) : m_held(&document) {}

DocumentFrameHold::~DocumentFrameHold()
{
    // An exception must not leave a destructor, so a failing close is swallowed here.
    try {
        if (m_held->getViewsNumber() == 0 && keptByTemplate(*m_held))
            m_held->close();
    } catch (...) {
        // The document goes with the hold all the same.
    }
}

} // namespace Mfc
} // namespace Zfw

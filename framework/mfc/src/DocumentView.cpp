/*
 * Connects a document view with the worksheet that shows it, storing the pointer it is given.
 */
#include "Zfw/Mfc/DocumentView.h"

#include "Zfw/Mfc/Document.h"

namespace Zfw {
namespace Mfc {

DocumentView::DocumentView(Document& document, Worksheet* worksheet)
    : Zfw::DocumentView(document), worksheet(worksheet)
{
}

DocumentView::~DocumentView() = default;

} // namespace Mfc
} // namespace Zfw

/*
 * Opens frame windows for documents. A view comes from the view factory, is checked to be a
 * DocumentFrame and is then passed to the initializer. setInitializer must therefore have been
 * called before the first openView or cloneView.
 */
#include "Zfw/Mfc/DocumentTemplate.h"

#include "Zfw/Mfc/Document.h"
#include "Zfw/Mfc/DocumentFrame.h"
#include "ztk/exception.h"

namespace Zfw {
namespace Mfc {

DocumentTemplate::DocumentTemplate(IViewFactory* viewFactory, bool threaded)
    : Zfw::DocumentTemplate(threaded), viewFactory(viewFactory)
{
}

DocumentTemplate::~DocumentTemplate() = default;

void DocumentTemplate::getStatusBarItemList(StatusBarItem::ItemSet&, Document*) {}

void DocumentTemplate::getDefaultToolBarList(ToolBarList&) {}

bool DocumentTemplate::openView(Document& document)
{
    Zfw::DocumentView* view = viewFactory->createView(document);
    auto* frame = dynamic_cast<DocumentFrame*>(view);
    // A null view also ends here, and deleting null does nothing. Otherwise the view of the wrong
    // type is freed before the throw.
    if (!frame) {
        delete view;
        throw ztk::memory_exception(ztk::memory_exception::not_related_object, "DocumentTemplate::openView");
    }
    // The window takes its own reference; a frame nobody took goes with this one.
    ztk::auto_ptr<Worksheet> keep(frame);
    return initializer->initialize(frame);
}

// Takes only the document from the given view and opens a fresh view on it. A null view, or one
// whose document is not an MFC document, throws.
bool DocumentTemplate::cloneView(Zfw::DocumentView* view)
{
    auto* document = view ? dynamic_cast<Document*>(&view->getDocument()) : nullptr;
    if (!document)
        throw ztk::memory_exception(ztk::memory_exception::not_related_object, "DocumentTemplate::cloneView");
    return openView(*document);
}

void DocumentTemplate::setInitializer(const ztk::smart_ptr<Worksheet::Initializer>& holder) { initializer = holder; }

} // namespace Mfc
} // namespace Zfw

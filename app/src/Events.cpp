/*
 * Passes events from one notifier to the handlers that the registered class factories create.
 * fireEvent asks each factory for the handler interface and calls what it gets; the shell's own
 * handler updates the transaction panes and then the workspace panel, if there is one.
 */
#include "Events.h"

#include <exception>

#include "AppTaskBar.h"
#include "ShellServices.h"
#include "TransactionPanes.h"

void ImpIEventNotifier::fireEvent(ztk::auto_ptr<FrameCommon::Event> event)
{
    const ztk::auto_ptr<Zcm::CompMgrImp> manager = ShellServices::componentManager();
    std::exception_ptr first;
    // The test decrements after comparing, so three factories are visited as 2, 1, 0, and none at
    // all ends the loop without wrapping the unsigned index.
    for (unsigned long i = manager->getComponentsNumber(); i-- > 0;) {
        try {
            const ztk::auto_ptr<Zcm::Interface> found =
                manager->getClassFactory(i)->createInterface(FrameCommon::IEventHandler::ID);
            // A factory that returned nothing gives a null here and is passed over.
            if (auto* handler = dynamic_cast<FrameCommon::IEventHandler*>(found.get()))
                handler->onEvent(event);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void ImpIEventHandler::onEvent(ztk::auto_ptr<FrameCommon::Event> event)
{
    if (event && (event->getType() == FrameCommon::Event::ProjectLoaded ||
                  event->getType() == FrameCommon::Event::ProjectReleased))
        TransactionPanes::followProject();
    if (AppTaskBar* panel = ShellServices::workspaceBar())
        panel->onEvent(event);
}

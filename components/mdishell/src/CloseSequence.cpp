/*
 * Closes the application in stages, the ones easiest to take back first. A refused query returns
 * with nothing to undo, refusing documents are answered by the activation broadcast, and a refused
 * shutdown by restarting components. Settings are written last, so a refused close leaves them
 * unsaved.
 */
#include "CloseSequence.h"

#include "Zcm/Exception.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Interfaces.h"

namespace Mdx {

namespace {

// Null when the object made does not offer IComponentInfo; the callers take that as consent and
// pass over the component.
ztk::auto_ptr<Zcm::IComponentInfo> componentInfo(Zcm::CompMgrImp& components, unsigned long index)
{
    const ztk::auto_ptr<Zcm::Interface> found = components.getClassFactory(index)->createInterface(Zcm::IComponentInfo::ID);
    return ztk::auto_ptr<Zcm::IComponentInfo>(dynamic_cast<Zcm::IComponentInfo*>(found.get()));
}

} // namespace

bool CloseSequence::run(Zcm::CompMgrImp& components, Frame& frame)
{
    if (!mayClose(components))
        return false;
    broadcast(components, NOTIFY_WORKSHEET_DEACTIVATED);
    if (!closeDocuments(components)) {
        broadcast(components, NOTIFY_WORKSHEET_ACTIVATED);
        return false;
    }
    frame.closeWorksheetWindows();
    if (!shutDown(components))
        return false;
    frame.saveSettings();
    return true;
}

bool CloseSequence::mayClose(Zcm::CompMgrImp& components)
{
    // The test precedes the decrement, so the unsigned index never wraps inside the body: 3
    // components give 2, 1, 0.
    for (unsigned long index = components.getComponentsNumber(); index-- > 0;)
        if (const ztk::auto_ptr<Zcm::IComponentInfo> info = componentInfo(components, index); info && !info->queryClose())
            return false;
    return true;
}

bool CloseSequence::closeDocuments(Zcm::CompMgrImp& components)
{
    const ztk::auto_ptr<Zcm::Interface> found = components.createInterface(Zfw::ITemplateContainer::ID);
    auto* container = dynamic_cast<Zfw::ITemplateContainer*>(found.get());
    // No template container counts as success.
    return !container || container->closeAllDocuments();
}

bool CloseSequence::shutDown(Zcm::CompMgrImp& components)
{
    const unsigned long count = components.getComponentsNumber();
    // With 4 components and a refusal at index 1, 3 and 2 are already down; they are initialised
    // again as 2, then 3, and 1 itself is not.
    for (unsigned long index = count; index-- > 0;) {
        const ztk::auto_ptr<Zcm::IComponentInfo> info = componentInfo(components, index);
        if (!info || info->shutdown())
            continue;
        // The refusal keeps the application open: the components already shut down come back.
        for (unsigned long again = index + 1; again < count; ++again)
            if (const ztk::auto_ptr<Zcm::IComponentInfo> restarted = componentInfo(components, again))
                restarted->initialize();
        return false;
    }
    return true;
}

void CloseSequence::broadcast(Zcm::CompMgrImp& components, unsigned long code)
{
    // Only component_not_found is swallowed, so that error cannot stop the close; other exceptions
    // leave run.
    try {
        components.notify(code, nullptr);
    } catch (const Zcm::Exception& error) {
        if (error.get_type() != Zcm::Exception::component_not_found)
            throw;
    }
}

} // namespace Mdx

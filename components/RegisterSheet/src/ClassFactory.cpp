/*
 * Builds the module's class factory and answers requests for interfaces through it.
 * createComponentInstance stores the component manager, creates the factory, copies the registered
 * event handlers from the factory in use before and then publishes the new one. An event that
 * reaches an ImpIEventHandler goes on to the handlers registered with the factory that made it.
 */
#include "ClassFactory.h"

#include "ModuleState.h"
#include "RegisterSheetIds.h"
#include "RegisterSheetResources.h"
#include "RegisterSheetTempl.h"

#include "Zcm/NewInterface.h"
#include "Zfw/Mfc/MenuItem.h"
#include "Zfw/Mfc/ResSwitcher.h"

#include <vector>

namespace RegisterDocument {

namespace {

// The two orders are consecutive, which leaves no number between the separator and its button.
constexpr unsigned long kImportSeparatorOrder = 9000;
constexpr unsigned long kImportOrder = 9001;

} // namespace

// ---- ImpClassFactory ----

ImpClassFactory::~ImpClassFactory() = default;

ztk::auto_ptr<Zcm::Interface> ImpClassFactory::createInterface(unsigned long id)
{
    // This interface reads the factory's registry through a plain reference, so it is made by hand
    // here and the factory must outlive it.
    if (id == ImpIEventHandler::ID)
        return ztk::auto_ptr<Zcm::Interface>(new ImpIEventHandler(*this));
    return Zcm::newInterface<
        ImpIComponentInfo, ImpIDocumentComponent, ImpIMenuHandler, ImpIComponentCommandHandler>(id);
}

ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    setComponentManager(componentManager);
    ztk::auto_ptr<ImpClassFactory> factory;
    {
        const Zfw::Mfc::ResSwitcher resources;
        factory = new ImpClassFactory;
    }
    // This has to run before setClassFactory, after which classFactory() no longer gives the old
    // factory. On the first call there is none and the registry starts empty.
    if (const ztk::auto_ptr<ImpClassFactory>& previous = classFactory())
        factory->adoptHandlers(*previous);
    setClassFactory(factory);
    return ztk::auto_ptr<Zcm::ClassFactory>(factory.get());
}

// ---- ImpIDocumentComponent ----

ztk::auto_ptr<Zfw::DocumentTemplate> ImpClassFactory::ImpIDocumentComponent::getTemplate(unsigned long)
{
    // The switcher lives until the return value is built, so the template's constructor runs while
    // it is in effect.
    const Zfw::Mfc::ResSwitcher resources;
    return ztk::auto_ptr<Zfw::DocumentTemplate>(new RegisterSheetTempl);
}

// ---- ImpIMenuHandler ----

void ImpClassFactory::ImpIMenuHandler::getMenuItemList(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName)
{
    if (popupName != "&File")
        return;
    list.push_back(new Zfw::Mfc::MenuItem::Separator(kImportSeparatorOrder));
    list.push_back(new Zfw::Mfc::MenuItem::Button(MID_REGISTER_IMPORT_DOCUMENT, "Import Document...", kImportOrder));
}

// ---- ImpIComponentCommandHandler ----

void ImpClassFactory::ImpIComponentCommandHandler::listCommands(ztk::auto_ptr<FrameCommon::CommandTarget>,
                                                                  FrameCommon::CommandDescriptors& commands)
{
    commands.clear();
}

// ---- ImpIEventHandler ----

void ImpClassFactory::ImpIEventHandler::onEvent(ztk::auto_ptr<FrameCommon::Event> event)
{
    // A copy: a handler may leave the registry while it handles the event.
    const std::vector<ztk::auto_ptr<FrameCommon::IEventHandler>> handlers(m_factory.handlers().begin(),
                                                                          m_factory.handlers().end());
    // A handler unregistered during the loop is still called if its turn has not come, and one
    // registered during the loop first hears the next event.
    for (const auto& handler : handlers)
        handler->onEvent(event);
}

} // namespace RegisterDocument

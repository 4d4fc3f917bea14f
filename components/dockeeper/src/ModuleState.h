#pragma once

// The module-wide state of the document manager component: the component manager it was given
// and the one DocumentManager, which lives from the component's initialise to its shut down.
#include "Zfw/Mfc/ModuleFrame.h"

namespace DocKeeper {

class DocumentManager;

struct DocKeeperModule;
using DocKeeperState = Zfw::Mfc::ModuleState<DocKeeperModule>;

// Keeps the manager (replacing one kept before).
inline void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    DocKeeperState::setComponentManager(componentManager);
}
// Null before the first CreateComponentInstance.
inline ztk::auto_ptr<Zcm::CompMgrImp> componentManager() { return DocKeeperState::componentManager(); }
// The first component's answer to id, cast to I; null without a manager or an answer.
ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id);
template <class I>
ztk::auto_ptr<I> findInterface()
{
    const ztk::auto_ptr<Zcm::Interface> found = createInterface(I::ID);
    return ztk::auto_ptr<I>(dynamic_cast<I*>(found.get()));
}

// Empty before initialise and after shut down.
ztk::auto_ptr<DocumentManager> documentManager();
void setDocumentManager(const ztk::auto_ptr<DocumentManager>& manager);

// A string of this module's resources.
using Zfw::Mfc::moduleString;

} // namespace DocKeeper

#pragma once

// The module-wide state of the document manager component: the component manager it was given
// and the one DocumentManager, which lives from the component's initialise to its shut down.
#include "Zcm/CompMgrImp.h"
#include "ztk/auto_ptr.h"
#include "ztk/string.h"

namespace DocKeeper {

class DocumentManager;

// Keeps the manager (replacing one kept before).
void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);
// Null before the first CreateComponentInstance.
ztk::auto_ptr<Zcm::CompMgrImp> componentManager();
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
ztk::string moduleString(unsigned int id);

} // namespace DocKeeper

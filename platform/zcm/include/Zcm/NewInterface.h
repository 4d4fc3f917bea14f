// The answer of a class factory's createInterface, written once.
#pragma once

#include "Zcm/Interface.h"

namespace Zcm {

// What createInterface answers with one implementation class per interface served (its ID the
// interface's id): a new object of the first class whose ID is `id`; null when none has it.
//
//   return Zcm::newInterface<ImpIComponentInfo, ImpIMenuHandler>(id);
template <class... Implementations>
ztk::auto_ptr<Interface> newInterface(unsigned long id)
{
    ztk::auto_ptr<Interface> made;
    (void)((id == Implementations::ID && (made = ztk::auto_ptr<Interface>(new Implementations), true)) || ...);
    return made;
}

} // namespace Zcm

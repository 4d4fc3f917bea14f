#pragma once

#include "Zcm/Interface.h"

namespace Mdx {

// The shell's class factory: a new, independent interface object for every request.
class MdiShellClassFactory : public Zcm::ClassFactory {
public:
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

} // namespace Mdx

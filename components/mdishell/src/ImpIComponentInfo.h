#pragma once

#include "ShellModule.h"

namespace Mdx {

// Interface 3: the shell's name and description (its strings 1001 and 1002, loaded when the
// object is made), version 4.3.9.0 and id 0xABCD0001; every life-cycle question answers true.
class ImpIComponentInfo : public Zfw::Mfc::ComponentInfo<MdiShellModule> {
public:
    static constexpr unsigned long kComponentId = MdiShellModule::identity.id;
};

} // namespace Mdx

#pragma once

#include "Zcm/Interfaces.h"
#include "ztk/string.h"

namespace Mdx {

// Interface 3: the shell's name and description (its strings 1001 and 1002, loaded when the
// object is made), version 4.3.9.0 and id 0xABCD0001; every life-cycle question answers true.
class ImpIComponentInfo : public Zcm::IComponentInfo {
public:
    static constexpr unsigned long kComponentId = 0xABCD0001;

    ImpIComponentInfo();

    const char* getName() override { return name.c_str(); }
    const char* getDescription() override { return description.c_str(); }
    Zcm::Version getVersion() override { return Zcm::Version(4, 3, 9, 0); }
    unsigned long getId() override { return kComponentId; }
    unsigned long getModuleValue() override { return 0; }
    bool initialize() override { return true; }
    bool shutdown() override { return true; }
    bool queryClose() override { return true; }

private:
    ztk::string name;
    ztk::string description;
};

} // namespace Mdx

#pragma once

#include "Zcm/Interface.h"
#include "Zcm/Version.h"

namespace Zcm {

// Interface 3: what a component tells about itself and its life-cycle questions.
class ZCM_API IComponentInfo : public Interface {
public:
    static constexpr unsigned long ID = 3;
    ~IComponentInfo() override;

    // Zero-terminated 8-bit texts that stay valid while the interface object lives.
    virtual const char* getName() = 0;
    virtual const char* getDescription() = 0;
    virtual Version getVersion() = 0;
    virtual unsigned long getId() = 0;
    virtual unsigned long getModuleValue() = 0;
    virtual bool initialize() = 0;
    virtual bool shutdown() = 0;
    virtual bool queryClose() = 0;
};

// Interface 6: receives the notifications the manager broadcasts.
class ZCM_API INotifyRecipient : public Interface {
public:
    static constexpr unsigned long ID = 6;
    ~INotifyRecipient() override;

    // argument may be null; true when the notification was handled.
    virtual bool notify(unsigned long code, const char* argument) = 0;
};

} // namespace Zcm

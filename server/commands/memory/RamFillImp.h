// "RamFill": fills a memory range with one byte value by running the component's write command
// named by its property "Write" (any command taking a byte array and an address, such as
// "RamWrite" or "NVRAMWrite") with `count` copies of the value at the address.
#pragma once

#include "ConstructedCommand.h"
#include "HeldFeatureCommand.h"

namespace CKavrel {

// Through the connected command named by "Write".
class ATL_NO_VTABLE RamFillBase : public HeldFeatureCommand<IKV_CommandPtr> {
protected:
    IKV_CommandPtr findInner(IKV_ElectronicComponent* owner) override;
};

class ATL_NO_VTABLE RamFillImp : public ConstructedCommand<RamFillImp, RamFillBase, CommandBuild{.attempts = 3}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel

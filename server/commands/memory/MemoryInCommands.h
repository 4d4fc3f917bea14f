// "MemoryReadMemIn" and "MemoryWriteMemIn": one range of the chip's memory in one transfer of the
// component's connected memory-in feature ("FeatureType" "MemoryIn"). A read returns its data
// with lower bound 0, as the feature gives it, or saves it to a file; a write goes to the
// "[Address]" argument or, without one, to the data array's lower bound.
#pragma once

#include "ConstructedCommand.h"
#include "HeldFeatureCommand.h"

namespace CKavrel {

// Through the connected "MemoryIn" feature's IKV_MemoryAccessor.
class ATL_NO_VTABLE MemoryInCommandBase : public HeldFeatureCommand<IKV_MemoryAccessorPtr> {
protected:
    IKV_MemoryAccessorPtr findInner(IKV_ElectronicComponent* owner) override;
};

class ATL_NO_VTABLE MemoryReadMemInImp
    : public ConstructedCommand<MemoryReadMemInImp, MemoryInCommandBase, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE MemoryWriteMemInImp
    : public ConstructedCommand<MemoryWriteMemInImp, MemoryInCommandBase, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel

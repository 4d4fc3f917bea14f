// "MemoryReadMemIn" and "MemoryWriteMemIn": one range of the chip's memory in one transfer of the
// component's connected memory-in feature ("FeatureType" "MemoryIn"). A read returns its data
// with lower bound 0, as the feature gives it, or saves it to a file; a write goes to the
// "[Address]" argument or, without one, to the data array's lower bound.
#pragma once

#include "CommandImp.h"
#include "ConstructedCommand.h"
#include "features/FeatureImp.h"
#include "resources/LockedInner.h"

namespace CKavrel {

class ATL_NO_VTABLE MemoryInCommandBase : public FeatureImp, public CommandImp {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    // The memory-in feature's resource; null (E_POINTER for a join) when not connected.
    ATL::CComPtr<IKV_Resource> getInnerResource();

protected:
    // The feature's accessor; E_POINTER when not connected.
    IKV_MemoryAccessorPtr memoryAccessor();

private:
    LockedInner<IKV_MemoryAccessorPtr> m_accessor;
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

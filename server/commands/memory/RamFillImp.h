// "RamFill": fills a memory range with one byte value by running the component's write command
// named by its property "Write" (any command taking a byte array and an address, such as
// "RamWrite" or "NVRAMWrite") with `count` copies of the value at the address.
#pragma once

#include "CommandImp.h"
#include "ConstructedCommand.h"
#include "features/FeatureImp.h"
#include "resources/LockedInner.h"

namespace CKavrel {

class ATL_NO_VTABLE RamFillBase : public FeatureImp, public CommandImp {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    // The write command's resource; null (E_POINTER for a join) when not connected.
    ATL::CComPtr<IKV_Resource> getInnerResource();

protected:
    // The write command; E_POINTER when not connected.
    IKV_CommandPtr writeCommand();

private:
    LockedInner<IKV_CommandPtr> m_write;
};

class ATL_NO_VTABLE RamFillImp : public ConstructedCommand<RamFillImp, RamFillBase, CommandBuild{.attempts = 3}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel

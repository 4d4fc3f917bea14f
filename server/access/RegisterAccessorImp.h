// "RegisterAccessor": reads and writes a component's registers and bit fields by their chip
// database objects through the component's read and write commands (named by the properties
// "Read" and "Write"), one command execution per register.
#pragma once

#include "AccessorCommonImp.h"
#include "CKavrelExe7.h"
#include "features/FeatureSkeleton.h"

namespace CKavrel {

class ATL_NO_VTABLE RegisterAccessorImp
    : public ResourceFeature<IKV_RegisterAccessor, IID_IKV_RegisterAccessor, IKV_RegisterAccessor, AccessorCommonImp> {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

    STDMETHODIMP ReadRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT* value) override;
    STDMETHODIMP WriteRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT value) override;
    STDMETHODIMP ReadRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY** values) override;
    STDMETHODIMP WriteRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY* values) override;

private:
    IKV_CommandPtr heldCommand(const IKV_CommandPtr& command);
    // Runs the command with the parameters; the results, which must hold `expected` values.
    SAFEARRAY* run(IKV_Command* command, IKV_Transaction* transaction, std::initializer_list<VARIANT> parameters,
                   long expected);
};

} // namespace CKavrel

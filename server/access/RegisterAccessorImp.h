// "RegisterAccessor": reads and writes a component's registers and bit fields by their chip
// database objects through the component's read and write commands (named by the properties
// "Read" and "Write"), one command execution per register.
#pragma once

#include "AccessorCommonImp.h"
#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"

namespace CKavrel {

class ATL_NO_VTABLE RegisterAccessorImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<RegisterAccessorImp, IKV_RegisterAccessor, AccessorCommonImp>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_RegisterAccessor, &IID_IKV_Properties,
                                        &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                        &IID_IKV_Resource, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(RegisterAccessorImp)
        COM_INTERFACE_ENTRY(IKV_RegisterAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(RegisterAccessorImp)
        MULTI_DISPATCH_ENTRY(IKV_RegisterAccessor, IID_IKV_RegisterAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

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

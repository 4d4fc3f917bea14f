// "RegAccessorMsgr": a register accessor that reaches the board itself, with the variable
// register requests over the component's user messenger; the join goes to the messenger.
#pragma once

#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "RegisterObjects.h"
#include "VariableRegisterRequests.h"
#include "features/FeatureImp.h"

#include <atlcom.h>

#include <vector>

namespace CKavrel {

class ATL_NO_VTABLE RegAccessorMsgrImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<RegAccessorMsgrImp, IKV_RegisterAccessor, IKV_Resource, FeatureImp>,
      public RegisterAccessorImpl,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_RegisterAccessor, &IID_IKV_Properties,
                                        &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                        &IID_IKV_Resource, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(RegAccessorMsgrImp)
        COM_INTERFACE_ENTRY(IKV_RegisterAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(RegAccessorMsgrImp)
        MULTI_DISPATCH_ENTRY(IKV_RegisterAccessor, IID_IKV_RegisterAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    STDMETHODIMP ReadRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT* value) override;
    STDMETHODIMP WriteRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT value) override;
    STDMETHODIMP ReadRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY** values) override;
    STDMETHODIMP WriteRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY* values) override;

private:
    struct Pair {
        RegisterFacts target;
        uint32_t value;
    };

    IKV_MessengerPtr messenger();
    std::vector<RequestBytes> createReadCommand(const std::vector<RegisterFacts>& registers);
    std::vector<RequestBytes> createWriteCommand(const std::vector<Pair>& pairs);
    std::vector<uint32_t> executeReadCommand(IKV_Transaction* transaction, const RequestBytes& request);
    void executeWriteCommand(IKV_Transaction* transaction, const RequestBytes& request);
    RequestBytes exchangeMessage(IKV_Transaction* transaction, const RequestBytes& request);

    VariableRegisterRequests requests(VariableRegisterRequests::Kind kind);
    void storeAddressBytes(uint32_t addressBytes);
    // The register's value, read alone with its own request.
    uint32_t readOne(IKV_Transaction* transaction, const RegisterFacts& target);
    void readFlush(IKV_Transaction* transaction, std::vector<RegisterFacts>& pending,
                   std::vector<_variant_t>& values);

    IKV_MessengerPtr m_messenger;
};

// A value to write as its 32-bit pattern: unsigned numbers as they are, negative ones as their
// two's complement; DISP_E_OVERFLOW beyond 32 bits.
uint32_t registerPattern(const VARIANT& value);

} // namespace CKavrel

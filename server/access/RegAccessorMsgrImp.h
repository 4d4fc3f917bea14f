// "RegAccessorMsgr": a register accessor that reaches the board itself, with the variable
// register requests over the component's user messenger; the join goes to the messenger.
#pragma once

#include "CKavrelExe7.h"
#include "RegisterObjects.h"
#include "VariableRegisterRequests.h"
#include "features/FeatureSkeleton.h"

#include <vector>

namespace CKavrel {

class ATL_NO_VTABLE RegAccessorMsgrImp
    : public ResourceFeature<IKV_RegisterAccessor, IID_IKV_RegisterAccessor>,
      public RegisterAccessorImpl {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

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

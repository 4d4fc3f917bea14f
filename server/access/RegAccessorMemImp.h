// "RegAccessorMem": a register accessor for registers mapped into the memory that the
// component's memory-in feature reaches; a register is the run of BitSize / 8 bytes (rounded up)
// at its address, in the byte order of "DataLittleEndian". Lists go in one batch transfer when
// the memory-in feature offers batches; the join goes to the memory-in feature.
#pragma once

#include "CKavrelExe7.h"
#include "RegisterObjects.h"
#include "features/FeatureSkeleton.h"

#include <cstdint>

namespace CKavrel {

class ATL_NO_VTABLE RegAccessorMemImp
    : public ResourceFeature<IKV_RegisterAccessor, IID_IKV_RegisterAccessor>,
      public RegisterAccessorImpl {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    // E_POINTER before Connect.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    STDMETHODIMP ReadRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT* value) override;
    STDMETHODIMP WriteRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT value) override;
    STDMETHODIMP ReadRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY** values) override;
    STDMETHODIMP WriteRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY* values) override;

private:
    IKV_MemoryAccessorPtr memory();
    // The register itself, or the register holding the bit field; "Invalid parameter." else.
    static RegisterFacts registerOf(const RegisterFacts& target);
    std::uint32_t readValue(IKV_Transaction* transaction, const RegisterFacts& reg);
    void writeValue(IKV_Transaction* transaction, const RegisterFacts& reg, std::uint32_t value);
    void readBatch(IKV_Transaction* transaction, IKV_BatchMemoryAccessor* batch, SAFEARRAY* registers, SAFEARRAY** values);
    void writeBatch(IKV_Transaction* transaction, IKV_BatchMemoryAccessor* batch, SAFEARRAY* registers, SAFEARRAY* values);

    IKV_MemoryAccessorPtr m_memory;
    bool m_littleEndian = false;
};

// The value as the unsigned 32-bit number it converts to; its conversion error (DISP_E_OVERFLOW
// for a negative number) raised.
std::uint32_t unsignedValueOf(const VARIANT& value);

} // namespace CKavrel

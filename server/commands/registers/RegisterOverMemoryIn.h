// "RegisterReadMemIn" and "RegisterWriteMemIn": one register or bit field, given its chip
// database object, as the bytes at its address in the memory space of the component's
// memory-in feature: (BitSize + 7) / 8 bytes, the first the most significant when the
// component's "Endianness" is "BigEndian" (read when the command is given its component),
// else the least. A bit field is cut out on a read and merged into the current value on a
// write. Execute is the classes' own: no command lock, no argument checks, one attempt.
#pragma once

#include "ConstructedCommand.h"
#include "PlainCommandImp.h"

#include <cstdint>

namespace CKavrel {

class ATL_NO_VTABLE RegisterMemInCommand : public PlainCommandImp {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP putref_ElectronicComponent(IKV_ElectronicComponent* component) override;

    ATL::CComPtr<IKV_Resource> getInnerResource();

protected:
    std::uint32_t readRegisterBytes(IKV_Transaction* transaction, IKV_DatabaseObject* object);
    void writeRegisterBytes(IKV_Transaction* transaction, IKV_DatabaseObject* object, std::uint32_t value);
    IKV_MemoryAccessorPtr memory();

private:
    IKV_MemoryAccessorPtr m_memory;
    bool m_bigEndian = false;
};

class ATL_NO_VTABLE RegisterReadMemInImp
    : public ConstructedCommand<RegisterReadMemInImp, RegisterMemInCommand, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    STDMETHODIMP Execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE RegisterWriteMemInImp
    : public ConstructedCommand<RegisterWriteMemInImp, RegisterMemInCommand, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    STDMETHODIMP Execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel

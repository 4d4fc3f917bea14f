// "MemReadViaRegRead" and "MemWriteViaRegWrite": a memory range moved with the board's variable
// register requests (0x46 read, 0x47 write), each carrying as many 4-byte entries as fit and
// single bytes for the rest, with one address width (1 to 4 bytes) for the whole command.
// "Endianess" "Little endian" reverses the bytes of each 4-byte entry.
#pragma once

#include "BufferReturnCommandImp.h"
#include "ConstructedCommand.h"

#include <cstdint>

namespace CKavrel {

class ATL_NO_VTABLE MemoryReadViaRegisterReadImp
    : public ConstructedCommand<MemoryReadViaRegisterReadImp, BufferReturnCommandImp, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    STDMETHODIMP LoadFromProperties() override;
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

private:
    SAFEARRAY* readRange(IKV_Transaction* transaction, std::uint32_t address, std::uint32_t size);

    bool m_littleEndian = false;
};

class ATL_NO_VTABLE MemoryWriteViaRegisterWriteImp
    : public ConstructedCommand<MemoryWriteViaRegisterWriteImp, GenericCommandFeatureDefImp, CommandBuild{.attempts = 3}> {
public:
    void describeParameters();
    STDMETHODIMP LoadFromProperties() override;
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

private:
    bool m_littleEndian = false;
};

// The address width of a command over [first, first + count): the bytes the end address needs.
int registerAddressWidth(std::uint32_t first, std::uint64_t count);

} // namespace CKavrel

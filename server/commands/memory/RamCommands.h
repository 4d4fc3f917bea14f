// The RAM and NVRAM commands over the user messenger:
//   "NVRAMRead"          0x17, 16-bit addresses, blocks of at most 254 bytes
//   "NVRAMWrite"         through the chip buffer: 0x13 blocks into it, then 0x15 into NVRAM
//   "RamRead"            0x52; word by word (0x06) when "WorkingMode" is "UsingRegisters"
//   "RamReadAddrSpace"   0x56 of a numbered address space
//   "RamWrite"           0x53; 0x13 with 16-bit addresses when "WorkingMode" is "16bit"
//   "RamWriteAddrSpace"  0x57 of a numbered address space
// Reads return their data with the start address as the array's lower bound (or save it to a
// file); writes add the data array's lower bound to their "[Address]".
#pragma once

#include "BufferReturnCommandImp.h"
#include "ConstructedCommand.h"

namespace CKavrel {

class ATL_NO_VTABLE NVRAMReadImp : public ConstructedCommand<NVRAMReadImp, BufferReturnCommandImp, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE NVRAMWriteImp
    : public ConstructedCommand<NVRAMWriteImp, GenericCommandFeatureDefImp, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE RamReadImp
    : public ConstructedCommand<RamReadImp, BufferReturnCommandImp, CommandBuild{.attempts = 1, .checks = false}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE RamReadAddrSpaceImp
    : public ConstructedCommand<RamReadAddrSpaceImp, BufferReturnCommandImp, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

// Its own Execute: no command lock and no repetition of the whole command; each block is sent
// up to the attempt count while it fails.
class ATL_NO_VTABLE RamWriteImp
    : public ConstructedCommand<RamWriteImp, GenericCommandFeatureDefImp, CommandBuild{.attempts = 3, .checks = false}> {
public:
    void describeParameters();
    STDMETHODIMP Execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE RamWriteAddrSpaceImp
    : public ConstructedCommand<RamWriteAddrSpaceImp, BufferReturnCommandImp, CommandBuild{.attempts = 1}> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

// Whether the command's own property has exactly this text.
bool hasPropertyText(IKV_Properties* command, const wchar_t* name, const wchar_t* text);

} // namespace CKavrel

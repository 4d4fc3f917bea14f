// The mix-in of the register commands that reach indexed registers (database "access"
// "indexed"): the register's "Address" is "<register>.<index>", its "IndexRegister" and
// "DataRegister" name two registers of the component's register cache. A read writes the index
// into the index register and reads the data register; a write writes the index, then the value
// into the data register, both through the component's own register commands (found by name,
// the component's preference deciding between several; the caller's transaction; their own
// checks and attempts). Base is the generic command feature or the hardware I2C command.
#pragma once

#include "CommandErrors.h"
#include "ServerPointers.h"

#include <atlcom.h>
#include <comdef.h>

#include <cstdint>

namespace CKavrel {

// The component's command feature named `name` as an IKV_Command (empty when it is none);
// E_POINTER without a component, `notFound` without a match.
IKV_CommandPtr findRegisterCommand(IKV_ElectronicComponent* component, const wchar_t* name,
                                   const EIndexedRegister::Text& notFound);

// The component's "RegisterCache" feature; "Register cache feature not found" without one.
IKV_RegisterCachePtr findRegisterCache(IKV_ElectronicComponent* component);
// The first register at the address text whose "access" is present and not "indexed"; null
// when none is, or the look-up fails.
IKV_DatabaseObjectPtr findRegisterByAddress(const _bstr_t& address, IKV_RegisterCache* cache);

// The two registers and the index of an indexed register, resolved through the cache.
struct IndexedRegister {
    IKV_DatabaseObjectPtr indexRegister;
    IKV_DatabaseObjectPtr dataRegister;
    std::uint32_t index = 0;

    // EIndexedRegister for a register description it cannot use.
    static IndexedRegister resolve(IKV_ElectronicComponent* component, IKV_DatabaseObject* object);
    // Index write, then data read: the read command's results (the caller's).
    SAFEARRAY* read(IKV_Transaction* transaction, IKV_Command* readCommand, IKV_Command* writeCommand) const;
    // Index write, then data write.
    void write(IKV_Transaction* transaction, IKV_Command* writeCommand, std::uint32_t value) const;
};

template <class Base>
class ATL_NO_VTABLE IndexedRegisterHinter : public Base {
public:
    virtual IKV_CommandPtr findReadCommand()
    {
        return findRegisterCommand(this->component(), L"RegisterReadByDBO", errors::indexedReadNotFound);
    }
    virtual IKV_CommandPtr findWriteCommand()
    {
        return findRegisterCommand(this->component(), L"RegisterWriteByDBO", errors::indexedWriteNotFound);
    }

    // Both commands are found before anything is sent.
    SAFEARRAY* readIndexed(IKV_Transaction* transaction, IKV_DatabaseObject* object)
    {
        const IndexedRegister target = IndexedRegister::resolve(this->component(), object);
        const IKV_CommandPtr read = findReadCommand();
        const IKV_CommandPtr write = findWriteCommand();
        return target.read(transaction, read, write);
    }
    void writeIndexed(IKV_Transaction* transaction, IKV_DatabaseObject* object, std::uint32_t value)
    {
        const IndexedRegister target = IndexedRegister::resolve(this->component(), object);
        const IKV_CommandPtr read = findReadCommand();
        const IKV_CommandPtr write = findWriteCommand();
        target.write(transaction, write, value);
    }
};

} // namespace CKavrel

// The mix-in of the register commands that reach indexed registers through the component's own
// register commands: finds the component's "RegisterReadByDBO" and "RegisterWriteByDBO"
// commands (the component's preference decides between several). Base is the generic command
// feature or the hardware I2C command.
#pragma once

#include "CommandErrors.h"
#include "ServerPointers.h"

#include <atlcom.h>
#include <comdef.h>

namespace CKavrel {

// The component's command feature named `name` as an IKV_Command (empty when it is none);
// E_POINTER without a component, `notFound` without a match.
IKV_CommandPtr findRegisterCommand(IKV_ElectronicComponent* component, const wchar_t* name,
                                   const EIndexedRegister::Text& notFound);

template <class Base>
class ATL_NO_VTABLE IndexedRegisterHinter : public Base {
public:
    virtual IKV_CommandPtr findRegisterReadCommand()
    {
        return findRegisterCommand(this->component(), L"RegisterReadByDBO", errors::indexedReadNotFound);
    }
    virtual IKV_CommandPtr findRegisterWriteCommand()
    {
        return findRegisterCommand(this->component(), L"RegisterWriteByDBO", errors::indexedWriteNotFound);
    }
};

} // namespace CKavrel

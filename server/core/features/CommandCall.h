// A late-bound call of a component's command: the script's arguments, converted, run by the
// command under a transaction of the call's own, its results handed back as one array.
#pragma once

#include "ComponentCommands.h"

#include <oaidl.h>

namespace CKavrel {

// IDispatch::Invoke's contract for the command: DISP_E_TYPEMISMATCH without DISPATCH_METHOD,
// DISP_E_EXCEPTION with the exception filled in for a disconnected command or a failed call.
HRESULT callCommand(const ComponentCommandInfo& command, IKV_Project* project, WORD flags, DISPPARAMS* params,
                    VARIANT* result, EXCEPINFO* exception, UINT* argError) noexcept;

} // namespace CKavrel

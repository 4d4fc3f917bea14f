// Registration of IScriptInterpreter for the type library marshaller. The class is registered
// "Neutral", so COM hands clients in other apartments a proxy; the interface is not marked
// oleautomation, so registering the type library alone does not enter it under
// HKCR\Interface.
#pragma once

#include <windows.h>

namespace ScriptCore {

HRESULT registerInterfaceMarshalling(REFIID iid, const wchar_t* name, REFGUID libid);
HRESULT unregisterInterfaceMarshalling(REFIID iid);

} // namespace ScriptCore

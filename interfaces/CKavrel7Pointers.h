// Smart pointers of the "CKavrel7" interfaces, for every deliverable that uses them (g++ has
// no #import). A failing call made through one returns its HRESULT; pass it to
// _com_issue_errorex with the pointer so that the _com_error carries the callee's error
// information.
#pragma once

#include "CKavrel7.h"

#include <comdef.h>

// Declares one reference-counted pointer type per interface by appending Ptr to the interface's
// name, so this line yields IKV_BigIntegerPtr. Each type is a _com_ptr_t bound to an interface and
// its IID: copying adds a reference, destruction releases it, and converting from another
// interface's pointer calls QueryInterface with the bound IID. Pointers must be released before
// their thread calls CoUninitialize.
_COM_SMARTPTR_TYPEDEF(IKV_BigInteger, IID_IKV_BigInteger);
_COM_SMARTPTR_TYPEDEF(IKV_ValueDescription, IID_IKV_ValueDescription);
_COM_SMARTPTR_TYPEDEF(IKV_Database, IID_IKV_Database);
_COM_SMARTPTR_TYPEDEF(IKV_DatabaseObject, IID_IKV_DatabaseObject);
_COM_SMARTPTR_TYPEDEF(IKV_MutableDatabaseObject, IID_IKV_MutableDatabaseObject);
_COM_SMARTPTR_TYPEDEF(IKV_CKavrel, IID_IKV_CKavrel);
_COM_SMARTPTR_TYPEDEF(IKV_ProjectRepository, IID_IKV_ProjectRepository);
_COM_SMARTPTR_TYPEDEF(IKV_Project2, IID_IKV_Project2);
_COM_SMARTPTR_TYPEDEF(IKV_Properties, IID_IKV_Properties);
_COM_SMARTPTR_TYPEDEF(IKV_QueryProperty, IID_IKV_QueryProperty);
// Assigning an IKV_QueryPropertyPtr to this type queries the object; E_NOINTERFACE leaves the
// result null instead of throwing, so test it before use. Other query failures raise _com_error.
_COM_SMARTPTR_TYPEDEF(IKV_QueryProperty2, IID_IKV_QueryProperty2);
_COM_SMARTPTR_TYPEDEF(IKV_PropertyRef, IID_IKV_PropertyRef);
_COM_SMARTPTR_TYPEDEF(IKV_Project, IID_IKV_Project);
_COM_SMARTPTR_TYPEDEF(IKV_ProjectObject, IID_IKV_ProjectObject);
_COM_SMARTPTR_TYPEDEF(IKV_Transaction, IID_IKV_Transaction);
_COM_SMARTPTR_TYPEDEF(IKV_Transaction2, IID_IKV_Transaction2);
// The pointer does no marshalling between apartments; kcl::GIT_Ptr does. Its get() already returns
// one reference for the caller, so take it with Attach or with false as the constructor's second
// argument: the default adds a second reference, and the single release then leaves one behind.
_COM_SMARTPTR_TYPEDEF(IKV_TransactionCallback, IID_IKV_TransactionCallback);
_COM_SMARTPTR_TYPEDEF(IKV_TransactionManager, IID_IKV_TransactionManager);
_COM_SMARTPTR_TYPEDEF(IKV_TransactionManager2, IID_IKV_TransactionManager2);
_COM_SMARTPTR_TYPEDEF(IKV_Resource, IID_IKV_Resource);
_COM_SMARTPTR_TYPEDEF(IKV_Connector, IID_IKV_Connector);
_COM_SMARTPTR_TYPEDEF(IKV_ElectronicComponentFeature, IID_IKV_ElectronicComponentFeature);
_COM_SMARTPTR_TYPEDEF(IKV_ElectronicComponent, IID_IKV_ElectronicComponent);
_COM_SMARTPTR_TYPEDEF(IKV_Disposable, IID_IKV_Disposable);
_COM_SMARTPTR_TYPEDEF(IKV_Command, IID_IKV_Command);
_COM_SMARTPTR_TYPEDEF(IKV_ParameterConvertor, IID_IKV_ParameterConvertor);
_COM_SMARTPTR_TYPEDEF(IKV_DumpListener, IID_IKV_DumpListener);
_COM_SMARTPTR_TYPEDEF(IKV_DumpDispatcher, IID_IKV_DumpDispatcher);
_COM_SMARTPTR_TYPEDEF(IKV_Messenger, IID_IKV_Messenger);
_COM_SMARTPTR_TYPEDEF(IKV_PrintListener, IID_IKV_PrintListener);
// The type is IPrintLoggerPtr, as the macro only appends to the name it is given.
_COM_SMARTPTR_TYPEDEF(IPrintLogger, IID_IPrintLogger);
_COM_SMARTPTR_TYPEDEF(IKV_PrintFilter, IID_IKV_PrintFilter);
_COM_SMARTPTR_TYPEDEF(IKV_Poller, IID_IKV_Poller);
_COM_SMARTPTR_TYPEDEF(IKV_RegisterAccessor, IID_IKV_RegisterAccessor);
_COM_SMARTPTR_TYPEDEF(IKV_RegisterCache, IID_IKV_RegisterCache);
_COM_SMARTPTR_TYPEDEF(IKV_Stream, IID_IKV_Stream);
_COM_SMARTPTR_TYPEDEF(IKV_SMT, IID_IKV_SMT);
_COM_SMARTPTR_TYPEDEF(IKV_SerialSettings, IID_IKV_SerialSettings);
_COM_SMARTPTR_TYPEDEF(IKV_I2C, IID_IKV_I2C);
_COM_SMARTPTR_TYPEDEF(IKV_I2COut, IID_IKV_I2COut);
_COM_SMARTPTR_TYPEDEF(IKV_DDC, IID_IKV_DDC);
_COM_SMARTPTR_TYPEDEF(IKV_DDCSettings, IID_IKV_DDCSettings);
_COM_SMARTPTR_TYPEDEF(IKV_MemoryAccessor, IID_IKV_MemoryAccessor);
// Taking the address with & releases the held interface and nulls the pointer first, which suits
// out parameters but loses the object if used just to inspect it.
_COM_SMARTPTR_TYPEDEF(IKV_BatchMemoryAccessor, IID_IKV_BatchMemoryAccessor);
_COM_SMARTPTR_TYPEDEF(IKV_StreamFactory, IID_IKV_StreamFactory);
_COM_SMARTPTR_TYPEDEF(IKV_StreamFactory2, IID_IKV_StreamFactory2);
_COM_SMARTPTR_TYPEDEF(IKV_I2CFactory, IID_IKV_I2CFactory);
_COM_SMARTPTR_TYPEDEF(IKV_I2CFactory2, IID_IKV_I2CFactory2);
_COM_SMARTPTR_TYPEDEF(IKV_DDCFactory, IID_IKV_DDCFactory);
_COM_SMARTPTR_TYPEDEF(IKV_DDCFactory2, IID_IKV_DDCFactory2);
_COM_SMARTPTR_TYPEDEF(IKV_MemoryAccessorFactory, IID_IKV_MemoryAccessorFactory);
_COM_SMARTPTR_TYPEDEF(IKV_MemoryAccessorFactory2, IID_IKV_MemoryAccessorFactory2);
_COM_SMARTPTR_TYPEDEF(IKV_DeviceID, IID_IKV_DeviceID);
_COM_SMARTPTR_TYPEDEF(IKV_VerifyChip, IID_IKV_VerifyChip);
_COM_SMARTPTR_TYPEDEF(IKV_Buffer, IID_IKV_Buffer);
// For a new entry both arguments must name the same interface: a mismatched IID still compiles,
// but queries then return a different interface treated as this one.
_COM_SMARTPTR_TYPEDEF(IKV_Settings, IID_IKV_Settings);

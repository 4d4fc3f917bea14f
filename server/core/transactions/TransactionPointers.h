// Smart pointers of the transaction interfaces.
#pragma once

#include "CKavrel7.h"
#include "CKavrelExe7.h"

#include <comdef.h>

_COM_SMARTPTR_TYPEDEF(IKV_Transaction, IID_IKV_Transaction);
_COM_SMARTPTR_TYPEDEF(IKV_Transaction2, IID_IKV_Transaction2);
_COM_SMARTPTR_TYPEDEF(IKV_TransactionId, IID_IKV_TransactionId);
_COM_SMARTPTR_TYPEDEF(IKV_Disposable, IID_IKV_Disposable);
_COM_SMARTPTR_TYPEDEF(IKV_Resource, IID_IKV_Resource);
_COM_SMARTPTR_TYPEDEF(IKV_TransactionCallback, IID_IKV_TransactionCallback);
_COM_SMARTPTR_TYPEDEF(IKV_TransactionManager, IID_IKV_TransactionManager);
_COM_SMARTPTR_TYPEDEF(IKV_TransactionManager2, IID_IKV_TransactionManager2);

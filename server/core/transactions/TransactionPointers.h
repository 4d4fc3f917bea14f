// Smart pointers of the transaction interfaces: the shared ones and the server's own.
#pragma once

#include "CKavrel7Pointers.h"
#include "CKavrelExe7.h"

_COM_SMARTPTR_TYPEDEF(IKV_TransactionId, IID_IKV_TransactionId);

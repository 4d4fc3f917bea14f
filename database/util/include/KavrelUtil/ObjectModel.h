// The object model's entry points: the core server's repository and the chip database. The
// objects belong to the calling thread's apartment.
#pragma once

#include "KavrelUtil/KavrelUtilApi.h"

#include <CKavrel7Pointers.h>

namespace KavrelUtil {

// The repository of a new "CKavrel7.CKavrelApp" for a client that understands `version`
// (callers pass 0x06030000). No application object: _com_error E_POINTER; the server's
// refusal of the version reaches the caller as its _com_error.
KAVRELUTIL_API IKV_ProjectRepositoryPtr GetRepository(long version);

// A new "CKavrelDatabase7.Database"; null when it cannot be created. Never throws.
KAVRELUTIL_API IKV_DatabasePtr GetDatabaseManager();

} // namespace KavrelUtil

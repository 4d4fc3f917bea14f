// Creating the object model's entry objects: by class, run, in any server context.
#pragma once

#include "ComCalls.h"

#include <CKavrel7Pointers.h>

namespace KavrelUtil::detail {

// A new object of the class, run; null when it cannot be made or run.
UnknownPtr createRunning(const CLSID& classId) noexcept;
// The same for the class registered under `progId`; null when none is.
UnknownPtr createRunning(const wchar_t* progId) noexcept;

// The object's IKV_Database; null when it has none.
IKV_DatabasePtr databaseOf(const UnknownPtr& object) noexcept;

// The repository that an application object hands out for `version`; E_POINTER when there is
// no object or it is no application object.
IKV_ProjectRepositoryPtr repositoryOf(const UnknownPtr& application, long version);

} // namespace KavrelUtil::detail

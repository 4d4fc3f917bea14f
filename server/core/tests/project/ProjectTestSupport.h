// Helpers of the project tests: the application object's repository in this process, reading
// the repository's list, and a project's PC component.
#pragma once

#include "ServerPointers.h"

#include <string>
#include <vector>

namespace projecttest {

// A repository of an in-process application object, asked with the server's own version.
IKV_ProjectRepositoryPtr localRepository();
// The instance uids of GetProjects, in list order.
std::vector<std::wstring> listedUids(const IKV_ProjectRepositoryPtr& repository);
std::wstring instanceUidOf(const IKV_ProjectPtr& project);
// The components that an empty filter finds.
std::vector<IKV_ElectronicComponentPtr> componentsOf(const IKV_ProjectPtr& project);

} // namespace projecttest

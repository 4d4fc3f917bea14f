// The server's one list of open projects, shared by every repository object. Each entry holds a
// counted reference, which the project's end-of-life rule counts. No project call is made and no
// reference is dropped while the list's lock is held, so a project that disposes itself on
// another thread meanwhile only waits for the lock.
#pragma once

#include "ServerPointers.h"

#include <vector>

namespace CKavrel::ProjectList {

// Appends the project (once: a project already listed is not added again).
void add(IKV_Project* project);
// Removes the entry of the project, by the IKV_Project pointer that it was added with (a project
// removes itself with its own); an absent project is ignored.
void remove(IKV_Project* project);
// The projects in list order, each counted.
std::vector<IKV_ProjectPtr> snapshot();

} // namespace CKavrel::ProjectList

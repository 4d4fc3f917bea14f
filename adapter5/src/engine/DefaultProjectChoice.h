// Which open project the engine's default connection takes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Kavrel {

struct ProjectChoice {
    std::string instanceUid;
    bool connected = false;
};

// Among the connected projects (the others only when none is connected), in order: the one
// whose uid is storedUid exactly, else the first. npos for no projects.
std::size_t chooseDefaultProject(const std::vector<ProjectChoice>& projects, const std::string& storedUid);

} // namespace Kavrel

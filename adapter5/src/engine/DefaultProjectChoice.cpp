/*
 * Settles first whether connected or unconnected projects are eligible, then scans those once for
 * the stored uid, keeping the first as the fallback.
 */
#include "engine/DefaultProjectChoice.h"

namespace Kavrel {

std::size_t chooseDefaultProject(const std::vector<ProjectChoice>& projects, const std::string& storedUid)
{
    bool anyConnected = false;
    for (const ProjectChoice& project : projects)
        anyConnected = anyConnected || project.connected;
    std::size_t first = std::string::npos;
    for (std::size_t index = 0; index < projects.size(); ++index) {
        // With connected flags no, yes, yes only indexes 1 and 2 are eligible; a stored uid at
        // index 0 is passed over and 1 is returned.
        if (projects[index].connected != anyConnected)
            continue;
        if (first == std::string::npos)
            first = index;
        if (!storedUid.empty() && projects[index].instanceUid == storedUid)
            return index;
    }
    return first;
}

} // namespace Kavrel

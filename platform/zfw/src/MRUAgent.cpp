/*
 * Keeps two lists of recently used paths, one for files and one for projects, newest first, and
 * moves them to and from a profile. The public methods differ only in which list they pass to the
 * shared helpers, so both lists follow the same rules: no empty entry, no two entries that differ
 * only in case, and at most kMaxEntries of them.
 */
#include "Zfw/MRUAgent.h"

#include <windows.h>

#include <algorithm>

namespace Zfw {

namespace {

const char* const kSection = "RecentLists";

} // namespace

MRUAgent::MRUAgent() = default;

MRUAgent::~MRUAgent() = default;

void MRUAgent::load(const ztk::auto_ptr<ztk::iprofile>& profile)
{
    if (!profile)
        return;
    loadList(*profile, "File", m_files);
    loadList(*profile, "Project", m_projects);
}

void MRUAgent::save(const ztk::auto_ptr<ztk::iprofile>& profile) const
{
    if (!profile)
        return;
    saveList(*profile, "File", m_files);
    saveList(*profile, "Project", m_projects);
}

void MRUAgent::addFileToMRU(const char* path) { add(m_files, path); }
void MRUAgent::removeFileFromMRU(const char* path) { remove(m_files, path); }
void MRUAgent::addProjectToMRU(const char* path) { add(m_projects, path); }
void MRUAgent::removeProjectFromMRU(const char* path) { remove(m_projects, path); }

ztk::string MRUAgent::getFileMRU(unsigned long index) const
{
    return index < m_files.size() ? m_files[index] : ztk::string();
}

ztk::string MRUAgent::getProjectMRU(unsigned long index) const
{
    return index < m_projects.size() ? m_projects[index] : ztk::string();
}

void MRUAgent::add(List& list, const char* path)
{
    if (!path || !*path)
        return;
    // Removing first makes a path that is added again move to the front with its new spelling
    // instead of appearing twice.
    remove(list, path);
    list.push_front(ztk::string(path));
    if (list.size() > kMaxEntries)
        list.resize(kMaxEntries);
}

void MRUAgent::remove(List& list, const char* path)
{
    if (!path)
        return;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [path](const ztk::string& entry) { return lstrcmpiA(entry.c_str(), path) == 0; }),
               list.end());
}

void MRUAgent::loadList(ztk::iprofile& profile, const char* key, List& list)
{
    list.clear();
    long count = profile.read_int(kSection, ztk::string(key) + "Count", 0);
    // The stored count is not taken as it stands: a negative one becomes 0 and one such as 40 is
    // cut to kMaxEntries, which bounds the loop.
    count = std::min<long>(std::max<long>(count, 0), kMaxEntries);
    for (long i = 0; i < count; ++i) {
        ztk::string entry = profile.read_by_index_string(kSection, key, i);
        // A skipped entry is not made up for from later slots, so the list can end up shorter than
        // count.
        if (!entry.empty() && std::none_of(list.begin(), list.end(), [&entry](const ztk::string& other) {
                return lstrcmpiA(entry.c_str(), other.c_str()) == 0;
            }))
            list.push_back(entry);
    }
}

void MRUAgent::saveList(ztk::iprofile& profile, const char* key, const List& list)
{
    // Old entries past this count stay in the profile; the count is what keeps loadList from
    // reading them.
    profile.write_int(kSection, ztk::string(key) + "Count", static_cast<long>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i)
        profile.write_by_index_string(kSection, key, static_cast<long>(i), list[i]);
}

} // namespace Zfw

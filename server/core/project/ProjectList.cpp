#include "ProjectList.h"

#include <ztk/crit_sect.h>
#include <ztk/single_lock.h>

#include <algorithm>

namespace CKavrel::ProjectList {
namespace {

// Raw pointers, each holding the list's reference, so that changing the list under its lock
// counts nothing: a release there could start another project's disposal, which changes the list.
struct List {
    ztk::crit_sect lock;
    std::vector<IKV_Project*> projects;
};

List& theList()
{
    static List* const list = new List; // lives as long as the process, past static destruction
    return *list;
}

} // namespace

void add(IKV_Project* project)
{
    if (!project)
        return;
    project->AddRef();
    List& list = theList();
    {
        ztk::single_lock lock(list.lock, true);
        if (std::find(list.projects.begin(), list.projects.end(), project) == list.projects.end()) {
            list.projects.push_back(project);
            return;
        }
    }
    project->Release();
}

void remove(IKV_Project* project)
{
    IKV_Project* removed = nullptr;
    {
        List& list = theList();
        ztk::single_lock lock(list.lock, true);
        const auto found = std::find(list.projects.begin(), list.projects.end(), project);
        if (found == list.projects.end())
            return;
        removed = *found;
        list.projects.erase(found);
    }
    removed->Release();
}

std::vector<IKV_ProjectPtr> snapshot()
{
    List& list = theList();
    ztk::single_lock lock(list.lock, true);
    return std::vector<IKV_ProjectPtr>(list.projects.begin(), list.projects.end());
}

} // namespace CKavrel::ProjectList

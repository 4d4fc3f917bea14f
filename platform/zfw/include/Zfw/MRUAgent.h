#pragma once

#include <deque>

#include "Zfw/ZfwExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Zfw {

// The recent files and the recent projects, newest first, at most kMaxEntries each. A path
// added again moves to the front (paths compare without regard to case). GUI thread only.
class ZFW_API MRUAgent : public ztk::ref_obj {
public:
    static constexpr unsigned long kMaxEntries = 10;

    MRUAgent();
    ~MRUAgent() override;

    // Replace both lists by those stored in the profile: section "RecentLists", keys
    // "FileCount"/"File<i>" and "ProjectCount"/"Project<i>". Empty entries are skipped.
    void load(const ztk::auto_ptr<ztk::iprofile>& profile);
    void save(const ztk::auto_ptr<ztk::iprofile>& profile) const;

    void addFileToMRU(const char* path);
    void removeFileFromMRU(const char* path);
    unsigned long getFileMRUSize() const { return static_cast<unsigned long>(m_files.size()); }
    // Empty past the end.
    ztk::string getFileMRU(unsigned long index) const;

    void addProjectToMRU(const char* path);
    void removeProjectFromMRU(const char* path);
    unsigned long getProjectMRUSize() const { return static_cast<unsigned long>(m_projects.size()); }
    ztk::string getProjectMRU(unsigned long index) const;

private:
    typedef std::deque<ztk::string> List;
    static void add(List& list, const char* path);
    static void remove(List& list, const char* path);
    static void loadList(ztk::iprofile& profile, const char* key, List& list);
    static void saveList(ztk::iprofile& profile, const char* key, const List& list);

    List m_files;
    List m_projects;
};

} // namespace Zfw

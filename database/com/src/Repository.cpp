/*
 * Looks after the compiled database file and the XML files it is built from, both in the
 * Repository folder: it judges staleness, compiles, removes and installs. The functions that
 * change files take LibraryMutex, and some call each other while holding it, so the lock must
 * allow the same thread to enter again. generateDatabaseIfStale takes it only for the compile, so
 * a caller that needs check and compile as one step must hold the lock around the call.
 */
#include "Repository.h"

#include "InstallTarget.h"
#include "LibraryMutex.h"

#include "cmn/ApplicationFolders.h"
#include "vod/FileReplacement.h"
#include "vod/OpeningCheck.h"
#include "vod/VodCompiler.h"
#include "vod/VodFormat.h"
#include "vod/XmlFileList.h"

#include <windows.h>
#include <shlwapi.h>

#include <direct.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace dbo {

namespace {

std::string makeRepositoryFolder()
{
    const std::string folder = cmn::getKavrelApplicationDataFolderPath() + "\\Repository";
    struct _stat status;
    // _mkdir makes a single level, so the application data folder must exist already.
    if (_stat(folder.c_str(), &status) != 0 && _mkdir(folder.c_str()) != 0)
        throw std::runtime_error("Couln't create Repository folder");
    return folder;
}

uint64_t ticks(const FILETIME& time)
{
    // Joins the two halves so that times compare as one number: high 1 and low 5 give 4294967301.
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The compiled file is stale when it is missing or an XML file changed after its last write.
bool isNewerThanDatabase(const std::vector<vod::XmlFileChange>& files)
{
    WIN32_FILE_ATTRIBUTE_DATA database;
    if (!GetFileAttributesExA(getDatabaseFilePath().c_str(), GetFileExInfoStandard, &database))
        return true;
    const uint64_t written = ticks(database.ftLastWriteTime);
    // A file changed at exactly the time of the write does not count as newer. With no XML files
    // the result is false, so a compiled file alone is not stale.
    return std::any_of(files.begin(), files.end(),
                       [&](const vod::XmlFileChange& file) { return file.lastChange > written; });
}

bool isUpToDateWith(const std::vector<vod::XmlFileChange>& files)
{
    return vod::is_valid_file(getDatabaseFilePath()) && !isNewerThanDatabase(files);
}

} // namespace

const std::string& getRepositoryFolder()
{
    // Kept once made; a failed first call is tried again by the next.
    static std::mutex lock;
    static std::string folder;
    std::lock_guard<std::mutex> guard(lock);
    if (folder.empty())
        folder = makeRepositoryFolder();
    return folder;
}

const std::string& getDatabaseFilePath()
{
    // If getRepositoryFolder throws, the static stays uninitialised and the next call tries again.
    static const std::string path = getRepositoryFolder() + "\\databases.vod";
    return path;
}

bool isDatabaseUpToDate()
{
    return isUpToDateWith(vod::list_xml_file_changes(getRepositoryFolder()));
}

void generateDatabase()
{
    LibraryMutex::Lock lock;
    std::vector<std::string> files;
    vod::list_xml_files(getRepositoryFolder(), files);
    // Thrown before the compiler runs, so an existing compiled file is not touched when there is
    // nothing to build from.
    if (files.empty())
        throw std::runtime_error("Generating VOD database: No database XML fles found");
    vod::xml_to_vod(files, getDatabaseFilePath());
}

void recoverInterruptedCompile()
{
    LibraryMutex::Lock lock;
    vod::recover_interrupted_replacement(getDatabaseFilePath());
}

void generateDatabaseIfStale()
{
    const std::vector<vod::XmlFileChange> files = vod::list_xml_file_changes(getRepositoryFolder());
    // A text damaged inside a sound layout passes the full check: only the XML files tell.
    const bool unvouched = !files.empty() && !vod::has_check_record(getDatabaseFilePath());
    if (!isUpToDateWith(files) || unvouched)
        generateDatabase();
}

void removeDatabaseFile()
{
    LibraryMutex::Lock lock;
    const std::string& path = getDatabaseFilePath();
    struct _stat status;
    if (_stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return;
        throw std::runtime_error("failed to access database.");
    }
    // A directory with the file's name is left alone.
    if (status.st_mode & _S_IFDIR)
        return;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // Windows refuses to delete a read-only file, so the attribute is cleared first.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    // An empty result means the file could not be moved, and it is then deleted in place.
    const std::string aside = vod::move_aside(path);
    if (!aside.empty())
        vod::delete_moved_aside(aside);
    else if (!DeleteFileA(path.c_str()))
        throw std::runtime_error("failed to remove old database.");
}

void installDatabaseFiles(const std::vector<std::string>& paths)
{
    std::vector<std::string> targets;
    // Every input is checked and given its target before anything changes, so a missing input
    // leaves the present database intact.
    for (const std::string& path : paths) {
        if (!PathFileExistsA(path.c_str()))
            throw std::runtime_error("input database file does not exist");
        targets.push_back(installTarget(getRepositoryFolder(), path));
    }

    LibraryMutex::Lock lock;
    // The old file goes first because CopyFileA keeps the source's write time: after an
    // interrupted install, newly copied but older XML files would not make it look stale.
    removeDatabaseFile();
    for (size_t i = 0; i < paths.size(); ++i) {
        // FALSE lets the copy replace an XML file of the same name.
        if (!CopyFileA(paths[i].c_str(), targets[i].c_str(), FALSE))
            throw std::runtime_error("failed to copy new database file.");
    }
    generateDatabase();
}

} // namespace dbo

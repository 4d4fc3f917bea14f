// A data folder of the test's own whose repository holds one chip database file, named in
// KAVREL_APPDATA_FOLDER before the first database is made; kept to the end of the process, as the
// database stays mapped while its library is loaded.
#pragma once

#include <windows.h>

#include "cmn/testing/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace kvtest {

// The data folder's path.
inline std::string installChipDatabase(const std::string& fileName, const char* xml)
{
    auto* folders = new cmn::testing::TempFolder;
    const std::string repository = folders->file("Repository");
    CreateDirectoryA(repository.c_str(), nullptr);
    std::ofstream(repository + "\\" + fileName, std::ios::binary) << xml;
    _putenv_s("KAVREL_APPDATA_FOLDER", folders->path().c_str());
    return folders->path();
}

} // namespace kvtest

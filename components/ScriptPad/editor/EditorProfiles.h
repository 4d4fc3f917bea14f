// Editor profiles: the "*.ftdf" files (INI, section "Main") that describe the document types of
// an editor component, kept in the component's folder below the profiles folder.
#pragma once

#include <windows.h>

#include <vector>

#include "Zcm/CompMgrImp.h"
#include "ztk/auto_ptr.h"
#include "ztk/path.h"
#include "ztk/string.h"

namespace EditPanes {

// The application folder, or the start-up profile's [Main] "Profiles" below it (relative) or in
// its place (absolute); then the component's sub-folder ("ScriptPad\", "TextEditor\").
ztk::path resolveProfilesFolder(const ztk::string& appFolder, const ztk::string& profilesValue, const char* subFolder);
// The same, asked of the application interface (69) of the component manager.
ztk::path getEditorProfilesFolder(const ztk::auto_ptr<Zcm::CompMgrImp>& manager, const char* subFolder);

// Every two-character pair "\n" replaced by a line feed.
ztk::string unescapeDocString(ztk::string text);

// What one profile file gives: its document string, its language name (registered with the
// edit kit when its language file exists) and its icon (the fallback when it has none).
struct EditorProfileFile {
    ztk::string docString;
    ztk::string language;
    HICON icon = nullptr;
};

// Reads every "*.ftdf" of the folder in the order of the listing. Throws ztk::exception naming
// the folder when it holds none: an editor without document types cannot be loaded.
std::vector<EditorProfileFile> readEditorProfiles(const ztk::path& folder, HINSTANCE module, unsigned int fallbackIcon);

} // namespace EditPanes

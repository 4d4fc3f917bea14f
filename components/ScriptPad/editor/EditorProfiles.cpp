/*
 * Locates an editor's profiles folder and reads its profile files. getEditorProfilesFolder fetches
 * the application folder and the start-up setting and leaves the path rules to
 * resolveProfilesFolder. readEditorProfiles passes each listed file to readProfile, which loads
 * the icon and registers the language as a side effect, so reading a folder also changes the edit
 * kit's set of languages.
 */
#include "EditorProfiles.h"

#include <secedit.h>

#include "Zfw/Interfaces.h"
#include "ztk/exception.h"
#include "ztk/ini_file.h"

namespace EditPanes {

namespace {

constexpr const char* kSection = "Main";

ztk::path inFolder(const ztk::path& folder, const ztk::string& file)
{
    ztk::path joined(folder);
    // An empty name or a failed append gives an empty path, which loadIcon and registerLanguage
    // both treat as no file.
    if (file.empty() || !joined.append(file.c_str(), false))
        return ztk::path();
    return joined;
}

HICON loadIcon(const ztk::path& iconFile, HINSTANCE module, unsigned int fallbackIcon)
{
    // An icon from a file keeps its own size, since 0, 0 is passed without LR_DEFAULTSIZE; the
    // module's fallback is asked for at 16 by 16.
    if (!iconFile.empty() && iconFile.file_exists())
        return static_cast<HICON>(LoadImageA(nullptr, iconFile.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    return static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(fallbackIcon), IMAGE_ICON, 16, 16, 0));
}

void registerLanguage(const ztk::path& languageFile, const ztk::string& name)
{
    // Without a language file nothing is registered here, but the profile still carries the
    // language name.
    if (languageFile.empty() || !languageFile.file_exists())
        return;
    SECEditLangConfigReader* reader = SECEditLangConfig::GetIniRegReader(languageFile.c_str(), name.c_str());
    SECEditLangConfigWriter* writer = new SECEditLangConfigRegWriter(name.c_str());
    SECEditLangConfig::RegisterLanguage(name.c_str(), reader, writer);
    // The references held here are given up once the language is registered; the reader is tested
    // first because it may be null.
    if (reader)
        reader->Release();
    writer->Release();
}

EditorProfileFile readProfile(const ztk::path& file, const ztk::path& folder, HINSTANCE module, unsigned int fallbackIcon)
{
    ztk::ini_file ini(file.c_str());
    EditorProfileFile profile;
    profile.icon = loadIcon(inFolder(folder, ini.read_string(kSection, "IconFile", "")), module, fallbackIcon);
    profile.language = ini.read_string(kSection, "Language", "");
    // Registers under the language name read just above, so that read has to come first.
    registerLanguage(inFolder(folder, ini.read_string(kSection, "LanguageFile", "")), profile.language);
    profile.docString = unescapeDocString(ini.read_string(kSection, "DocString", ""));
    return profile;
}

} // namespace

ztk::path resolveProfilesFolder(const ztk::string& appFolder, const ztk::string& profilesValue, const char* subFolder)
{
    ztk::path folder(appFolder);
    if (!profilesValue.empty()) {
        const ztk::path given(profilesValue);
        // For the sub-folder "ScriptPad\", the value "Shared" leads to Shared\ScriptPad below the
        // application folder, while an absolute value replaces the application folder and only the
        // sub-folder is added to it.
        if (given.is_relative())
            folder.append(given.c_str(), false);
        else
            folder = given;
    }
    folder.append(subFolder, false);
    return folder;
}

ztk::path getEditorProfilesFolder(const ztk::auto_ptr<Zcm::CompMgrImp>& manager, const char* subFolder)
{
    ztk::string appFolder;
    ztk::string profiles;
    const ztk::auto_ptr<Zcm::Interface> found = manager ? manager->createInterface(Zfw::IApplication::ID)
                                                        : ztk::auto_ptr<Zcm::Interface>();
    // When no application interface is found, both strings stay empty and the path is built from
    // the sub-folder alone.
    if (auto* application = dynamic_cast<Zfw::IApplication*>(found.get())) {
        appFolder = application->getAppFolderPath();
        if (const ztk::auto_ptr<ztk::iprofile> startup = application->getAppStartupProfile())
            profiles = startup->read_string(kSection, "Profiles", "");
    }
    return resolveProfilesFolder(appFolder, profiles, subFolder);
}

ztk::string unescapeDocString(ztk::string text)
{
    // An INI value cannot span lines, so the file spells a line break as a backslash and an n: the
    // four characters a\nb become three.
    text.replace(ztk::string("\\n"), ztk::string("\n"));
    return text;
}

std::vector<EditorProfileFile> readEditorProfiles(const ztk::path& folder, HINSTANCE module, unsigned int fallbackIcon)
{
    ztk::path_list entries;
    folder.get_entries(entries, "*.ftdf", true);
    std::vector<EditorProfileFile> profiles;
    for (const ztk::auto_ptr<ztk::path>& entry : entries)
        profiles.push_back(readProfile(*entry, folder, module, fallbackIcon));
    if (profiles.empty())
        throw ztk::exception(ztk::string("No editor profile (*.ftdf) in \"") + folder.c_str() + "\".");
    return profiles;
}

} // namespace EditPanes

/*
 * Turns what was typed on the New sheet's pages into paths, and checks them before use.
 * documentFile() combines folder, name and the extension of the chosen type, while the project
 * functions follow the name in the location, create folders and test the import file. Failure
 * comes back as an empty path or false, and the caller is expected to stop there. Two functions
 * also change something: documentFile() can set a template's default profile, and projectFile()
 * can create folders.
 */
#include "NewPaths.h"

#include "../res/DocKeeperResources.h"
#include "ModuleState.h"
#include "UserInterface.h"
#include "Zfw/DocumentTemplate.h"
#include "Zfw/Mfc/FileOpenSaveDlgEx.h"

namespace DocKeeper {
namespace NewPaths {

namespace {

ztk::path baseFolder(const ztk::auto_ptr<Zfw::Project>& project)
{
    if (!project)
        return ztk::path(ztk::path::current_folder);
    ztk::path folder = project->getPath();
    folder.remove_file_spec();
    return folder;
}

ztk::auto_ptr<Zfw::DocumentTemplate> ownerOf(Zfw::TemplateObject::Profile* profile, Zfw::ITemplateContainer& container)
{
    for (unsigned long index = 0; index < container.getDocTemplatesNumber(); ++index) {
        const ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate = container.getDocTemplate(index);
        // Compares addresses, not contents, so two profiles with the same extension still lead to
        // their own templates. A null template ends the inner loop at once.
        for (unsigned long number = 0; docTemplate && number < docTemplate->getNumberOfProfiles(); ++number)
            if (docTemplate->getProfile(number).get() == profile)
                return docTemplate;
    }
    return {};
}

// The default profile's extension of the item's template; false without one.
bool extensionOf(ztk::ref_obj* item, Zfw::ITemplateContainer& container, ztk::string& extension)
{
    if (auto* docTemplate = dynamic_cast<Zfw::DocumentTemplate*>(item)) {
        const ztk::auto_ptr<Zfw::TemplateObject::Profile> profile = docTemplate->getDefaultProfile();
        // A template without a default profile still succeeds, with an empty extension.
        extension = profile ? profile->getFilterExt() : ztk::string();
        return true;
    }
    auto* profile = dynamic_cast<Zfw::TemplateObject::Profile*>(item);
    const ztk::auto_ptr<Zfw::DocumentTemplate> owner = profile ? ownerOf(profile, container) : nullptr;
    if (!owner)
        return false;
    // The resulting path does not say which profile was chosen, so the choice is left in the
    // template as its default. It stays there even if the file name is refused afterwards.
    owner->setDefaultProfile(profile);
    extension = profile->getFilterExt();
    return true;
}

void warn(const ztk::string& text)
{
    UserInterface::current()->message(text, Box::kIconWarning | Box::kOK);
}

} // namespace

ztk::path documentFile(const ztk::string& location, const ztk::string& name, ztk::ref_obj* item,
                       const ztk::auto_ptr<Zfw::Project>& project, Zfw::ITemplateContainer& container)
{
    ztk::path file(location);
    // With the project C:\work\a.prj, the location "sub" and the name "x" this gives C:\work\sub\x
    // before the extension; an absolute location ignores the project.
    if (file.is_relative()) {
        file = baseFolder(project);
        file.append(location.c_str(), false);
    }
    file.append(name.c_str(), false);
    ztk::string extension;
    if (!extensionOf(item, container, extension))
        return ztk::path();
    // A name typed with its extension keeps it once.
    if (!Zfw::extensionMatches(file.c_str(), extension))
        file.add_extension(extension.c_str());
    // Checked last, so the test sees the complete path including the added extension.
    if (!Zfw::Mfc::FileOpenSaveDlgEx::checkFileName(file)) {
        warn(moduleString(IDS_INVALID_FILE_NAME));
        return ztk::path();
    }
    return file;
}

ztk::string trackedLocation(const ztk::string& location, const ztk::string& previousName, const ztk::string& name)
{
    ztk::path tracked(location);
    // Going from "old" to "new", C:\p\old becomes C:\p\new. A location that does not end in the
    // previous name keeps its last part, so C:\q also grows to C:\q\new. An empty new name only
    // strips the old one.
    if (!previousName.empty() && previousName == tracked.find_filename())
        tracked.remove_file_spec();
    if (!name.empty())
        tracked.append(name.c_str(), false);
    return tracked.c_str();
}

ztk::path projectFile(const ztk::string& location, const ztk::string& name, const ztk::string& extension)
{
    ztk::path file(location);
    file.remove_blanks();
    // An existing folder is used as it is; create() runs only for a missing one. The folder is
    // made before the project file exists and is not removed here if a later step fails.
    if (!file.is_directory() && !file.create()) {
        UserInterface::current()->message("Cannot create path " + ztk::string(file.c_str()), Box::kIconError | Box::kOK);
        return ztk::path();
    }
    file.append(name.c_str(), false);
    file.remove_blanks();
    file.add_extension(extension.c_str());
    file.remove_blanks();
    return file;
}

bool checkImportFile(Zfw::ProjectTemplate& projectTemplate, const ztk::string& text, ztk::path& importPath)
{
    importPath = text;
    importPath.remove_blanks();
    // The extension is tested before existence, so a missing file of an unsupported kind gets the
    // extension message. importPath is already overwritten when false is returned.
    if (!projectTemplate.checkImportPath(importPath.c_str())) {
        warn("Invalid import path! Unsupported extension.");
        return false;
    }
    if (importPath.file_exists())
        return true;
    warn("Cannot Open File : '" + text + "'");
    return false;
}

ztk::string existingFolder(const ztk::string& location)
{
    ztk::path folder(location);
    // If only C:\a exists, C:\a\b\c is cut to C:\a\b and then to C:\a. When nothing more can be
    // cut off, the answer is empty.
    while (!folder.empty() && !folder.is_directory()) {
        if (!folder.remove_file_spec())
            return "";
    }
    return folder.c_str();
}

} // namespace NewPaths
} // namespace DocKeeper

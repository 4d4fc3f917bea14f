#pragma once

// The paths the New sheet's pages build: a new document's file from the location, the name and
// the chosen template or profile; a new project's folder and file; the import file's check.
// Messages go through the user interface.
#include "Zfw/Interfaces.h"
#include "Zfw/Project.h"
#include "ztk/path.h"
#include "ztk/string.h"

namespace DocKeeper {
namespace NewPaths {

// The document file: a relative location under the open project's folder, else under the
// current directory; the name as the last component; the template's extension (after making a
// chosen profile its template's default) unless the name ends with it already. Empty, after
// the "Invalid file name." message for a name the system refuses, when the item is neither a
// template nor a profile of the container's templates.
ztk::path documentFile(const ztk::string& location, const ztk::string& name, ztk::ref_obj* item,
                       const ztk::auto_ptr<Zfw::Project>& project, Zfw::ITemplateContainer& container);

// The project's location after the name changed from previousName to name: a last component
// equal to previousName gives way to the new one.
ztk::string trackedLocation(const ztk::string& location, const ztk::string& previousName, const ztk::string& name);

// The project file location\name<extension> with the location's folders made; empty after the
// message when they cannot be made.
ztk::path projectFile(const ztk::string& location, const ztk::string& name, const ztk::string& extension);

// The trimmed import path when the template accepts it and the file exists; false after the
// message otherwise.
bool checkImportFile(Zfw::ProjectTemplate& projectTemplate, const ztk::string& text, ztk::path& importPath);

// What the folder browser starts from: the location, or its nearest existing parent.
ztk::string existingFolder(const ztk::string& location);

} // namespace NewPaths
} // namespace DocKeeper

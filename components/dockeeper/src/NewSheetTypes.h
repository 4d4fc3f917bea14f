#pragma once

// What the New sheet's pages offer: the File page's tree of document types and the Project
// page's list of project types, in the templates' order.
#include <windows.h>

#include <vector>

#include "Zfw/Interfaces.h"
#include "Zfw/Project.h"
#include "ztk/string.h"

namespace DocKeeper {
namespace NewSheetTypes {

// A tree item: its data is a document template (an item alone or a group) or one of its
// profiles; parent is the index of the group it goes under, -1 for the root.
struct FileType {
    ztk::string text;
    HICON icon;
    ztk::ref_obj* item;
    int parent;
};

// A template of one profile with a document name as one item; a template of several as a
// group "<type name>(<default profile's new name>)" over its named profiles, or those profiles
// at the root when it has no type name.
std::vector<FileType> fileTypes(Zfw::ITemplateContainer& container);

// A list row: a template without profiles as "<new name>" with the profile name "", else one row
// per profile "<new name> - <screen name or name>[ (<description>)]".
struct ProjectType {
    ztk::string text;
    Zfw::ProjectTemplate* projectTemplate;
    ztk::string profileName;
};

// regularOnly leaves out the templates that are not regular projects.
std::vector<ProjectType> projectTypes(Zfw::ITemplateContainer& container, bool regularOnly);

} // namespace NewSheetTypes
} // namespace DocKeeper

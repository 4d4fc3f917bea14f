/*
 * Flattens the registered templates into the rows that the New sheet's pages show. Both public
 * functions walk the container by index, skip null templates and return a new vector, so the order
 * of the templates is the order of the rows. Document types form a two-level tree through parent
 * indexes into the same vector, while project types stay a flat list.
 */
#include "NewSheetTypes.h"

#include "Zfw/DocumentTemplate.h"

namespace DocKeeper {
namespace NewSheetTypes {

namespace {

void appendTemplate(std::vector<FileType>& types, Zfw::DocumentTemplate& docTemplate)
{
    const unsigned long profiles = docTemplate.getNumberOfProfiles();
    if (profiles < 2) {
        // A template with a single named profile is one root item that carries the template
        // itself. One without profiles, or whose only profile has no document name, adds nothing.
        const ztk::auto_ptr<Zfw::TemplateObject::Profile> only = docTemplate.getProfile(0);
        if (profiles == 1 && !only->getDocName().empty())
            types.push_back({docTemplate.getDefaultProfile()->getFileNewName(), only->getIcon(), &docTemplate, -1});
        return;
    }
    int group = -1;
    const ztk::string typeName = docTemplate.getCommonDocTypeName();
    if (!typeName.empty()) {
        // The index the group is about to get: with three items already in types it is 3, and the
        // profiles below carry parent 3. Without a type name it stays -1 and they go to the root.
        group = static_cast<int>(types.size());
        types.push_back({typeName + "(" + docTemplate.getDefaultProfile()->getFileNewName() + ")",
                         docTemplate.getCommonDocIcon(), &docTemplate, -1});
    }
    for (unsigned long number = 0; number < profiles; ++number) {
        const ztk::auto_ptr<Zfw::TemplateObject::Profile> profile = docTemplate.getProfile(number);
        if (!profile->getDocName().empty())
            types.push_back({profile->getFileNewName(), profile->getIcon(), profile.get(), group});
    }
}

// Takes the profile's name when it has no screen name. New name "Tool", screen name "Console" and
// description "Empty" give "Tool - Console (Empty)".
ztk::string rowText(const Zfw::ProjectTemplate& projectTemplate, unsigned long profile)
{
    ztk::string screenName = projectTemplate.getProfileScreenName(profile);
    if (screenName.empty())
        screenName = projectTemplate.getProfileName(profile);
    ztk::string text = projectTemplate.getDocString(2) + " - " + screenName;
    const ztk::string description = projectTemplate.getProfileDesc(profile);
    if (!description.empty())
        text += " (" + description + ")";
    return text;
}

} // namespace

// The templates live as long as the document manager, and so do the pointers kept here.
std::vector<FileType> fileTypes(Zfw::ITemplateContainer& container)
{
    std::vector<FileType> types;
    for (unsigned long index = 0; index < container.getDocTemplatesNumber(); ++index)
        if (const ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate = container.getDocTemplate(index))
            appendTemplate(types, *docTemplate);
    return types;
}

std::vector<ProjectType> projectTypes(Zfw::ITemplateContainer& container, bool regularOnly)
{
    std::vector<ProjectType> types;
    for (unsigned long index = 0; index < container.getProjectTemplatesNumber(); ++index) {
        const ztk::auto_ptr<Zfw::ProjectTemplate> projectTemplate = container.getProjectTemplate(index);
        if (!projectTemplate || (regularOnly && !projectTemplate->isRegularProject()))
            continue;
        const unsigned long profiles = projectTemplate->getNumberOfProfiles();
        // With no profiles the loop below does not run, so this is the template's one row.
        if (profiles == 0)
            types.push_back({projectTemplate->getDocString(2), projectTemplate.get(), ""});
        for (unsigned long profile = 0; profile < profiles; ++profile)
            types.push_back({rowText(*projectTemplate, profile), projectTemplate.get(), projectTemplate->getProfileName(profile)});
    }
    return types;
}

} // namespace NewSheetTypes
} // namespace DocKeeper

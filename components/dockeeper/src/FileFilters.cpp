// The file dialogs' type filters and open-as choices over the gathered templates.
#include "DocumentManager.h"

namespace DocKeeper {

namespace {

const char* const kAllFiles = "All Files (*.*)";

ztk::string joined(const std::vector<ztk::string>& patterns)
{
    // Puts a semicolon between patterns but not before the first: "*.a" and "*.b" give "*.a;*.b".
    ztk::string list;
    for (const ztk::string& pattern : patterns)
        list += (list.empty() ? "" : ";") + pattern;
    return list;
}

ztk::string projectPattern(const Zfw::ProjectTemplate& projectTemplate)
{
    // Just the asterisk is put in front, so string 4 has to bring its own dot.
    return "*" + projectTemplate.getDocString(4);
}

} // namespace

void DocumentManager::addOpenFilters(FileDialog& dialog) const
{
    for (const auto& docTemplate : docTemplates) {
        ztk::string caption;
        unsigned long value = 0;
        docTemplate->getOpenAsData(caption, value);
        // A template is offered as an open-as choice if it supplies both a caption and a value
        // above zero.
        if (value > 0 && !caption.empty())
            dialog.addOpenAsDescriptor(caption, docTemplate, value);
    }
    std::vector<ztk::string> patterns;
    for (const auto& docTemplate : docTemplates)
        for (unsigned long index = 0; index < docTemplate->getNumberOfProfiles(); ++index)
            if (const ztk::string extension = docTemplate->getProfile(index)->getFilterExt(); !extension.empty())
                patterns.push_back("*" + extension);
    for (const auto& projectTemplate : projectTemplates)
        patterns.push_back(projectPattern(*projectTemplate));
    // With a single pattern the combined entry would merely repeat the one that follows. The order
    // is the combined entry, document profiles, projects, then all files.
    if (patterns.size() > 1)
        dialog.addFilter(joined(patterns), "All Supported Files (" + joined(patterns) + ")");
    for (const auto& docTemplate : docTemplates)
        for (unsigned long index = 0; index < docTemplate->getNumberOfProfiles(); ++index) {
            const ztk::auto_ptr<Zfw::TemplateObject::Profile> profile = docTemplate->getProfile(index);
            dialog.addFilter("*" + profile->getFilterExt(), profile->getFilterName());
        }
    for (const auto& projectTemplate : projectTemplates)
        dialog.addFilter(projectPattern(*projectTemplate), projectTemplate->getDocString(3));
    dialog.addFilter("*.*", kAllFiles);
}

void DocumentManager::addProjectFilters(FileDialog& dialog) const
{
    std::vector<ztk::string> patterns;
    for (const auto& projectTemplate : projectTemplates)
        patterns.push_back(projectPattern(*projectTemplate));
    // As in addOpenFilters, the combined entry needs at least two patterns; with one project
    // template the list starts with that template's own filter.
    if (patterns.size() > 1)
        dialog.addFilter(joined(patterns), "All Supported Projecs (" + joined(patterns) + ")");
    for (const auto& projectTemplate : projectTemplates)
        dialog.addFilter(projectPattern(*projectTemplate), projectTemplate->getDocString(3));
    dialog.addFilter("*.*", kAllFiles);
}

} // namespace DocKeeper

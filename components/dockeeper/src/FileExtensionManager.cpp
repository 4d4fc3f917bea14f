/*
 * Lists the extensions that the document manager's templates handle and registers or releases them
 * for this application. reload rebuilds the list from the templates, and applyAssociations later
 * acts on whatever state the entries hold by then, so the user's changes belong between the two
 * calls. The start check runs reload itself and leaves any writing to the sheet it opens.
 */
#include "FileExtensionManager.h"

#include <shlobj.h>

#include "DocumentManager.h"
#include "ModuleState.h"
#include "Settings.h"
#include "UserInterface.h"
#include "ztk/win32/registry_key.h"

namespace DocKeeper {
namespace FileAssociationManager {

using ztk::win32::registry_key;

FileExtensionManager::FileExtensionManager()
    : checkAtStart(Settings::readInt(Settings::kCheckAssociationsAtStart, 1) != 0)
{
}

FileExtensionManager::~FileExtensionManager() = default;

void FileExtensionManager::setCheckAtStart(bool check)
{
    checkAtStart = check;
    Settings::writeInt(Settings::kCheckAssociationsAtStart, check ? 1 : 0);
}

void FileExtensionManager::reload()
{
    // The entries are replaced by new objects, so indexes and pointers taken before a reload must
    // not be used after it.
    associations.clear();
    try {
        build();
    } catch (const registry_key::registry_error& error) {
        UserInterface::current()->message(error.get_message(), Box::kOK);
    }
}

template <class Internal, class Source>
void FileExtensionManager::append(const ztk::string& extension, const ztk::auto_ptr<Source>& source)
{
    // A component that manages the extension itself takes precedence; the internal kind is the
    // fallback. Callers name Internal, while Source follows from the argument.
    if (const ztk::auto_ptr<Zfw::IAssociationManager> external = findAssociationManager(extension))
        associations.push_back(new ExternalAssociation(external, extension));
    else
        associations.push_back(new Internal(source));
}

void FileExtensionManager::build()
{
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    if (!manager)
        return;
    for (unsigned long index = 0; index < manager->getDocTemplatesNumber(); ++index) {
        const ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate = manager->getDocTemplate(index);
        for (unsigned long number = 0; number < docTemplate->getNumberOfProfiles(); ++number) {
            const ztk::auto_ptr<Zfw::TemplateObject::Profile> profile = docTemplate->getProfile(number);
            // A profile without a document name gets no entry.
            if (!profile->getDocName().empty())
                append<DocumentAssociation>(profile->getFilterExt(), profile);
        }
    }
    for (unsigned long index = 0; index < manager->getProjectTemplatesNumber(); ++index) {
        const ztk::auto_ptr<Zfw::ProjectTemplate> projectTemplate = manager->getProjectTemplate(index);
        append<ProjectAssociation>(projectTemplate->getDocString(4), projectTemplate);
    }
}

ztk::auto_ptr<Zfw::IAssociationManager> FileExtensionManager::findAssociationManager(const ztk::string& extension)
{
    const ztk::auto_ptr<Zcm::CompMgrImp> components = componentManager();
    if (!components)
        return {};
    for (unsigned long index = 0; index < components->getComponentsNumber(); ++index) {
        const ztk::auto_ptr<Zcm::Interface> answer =
            components->getClassFactory(index)->createInterface(Zfw::IAssociationManager::ID);
        // The cast gives null for a factory that does not supply this interface, and the test
        // below then moves on to the next component.
        ztk::auto_ptr<Zfw::IAssociationManager> candidate(dynamic_cast<Zfw::IAssociationManager*>(answer.get()));
        if (candidate && candidate->handlesExtension(extension))
            return candidate;
    }
    return {};
}

void FileExtensionManager::applyAssociations()
{
    // The destructor sends the notice on both ways out: after the last entry, and while an
    // exception from associate leaves the function.
    struct ShellNotice {
        FileExtensionManager& owner;
        ~ShellNotice() { owner.notifyShell(); }
    } notice{*this};
    for (const ztk::auto_ptr<Association>& association : associations) {
        if (association->isForeign())
            continue;
        try {
            // Each entry is released first, so one the user has switched off ends up unregistered
            // and an own one is written afresh.
            association->unassociate();
        } catch (const registry_key::registry_error&) {
            // not registered by this application
        }
        if (association->isOwn())
            association->associate();
    }
}

void FileExtensionManager::checkAssociationsAtStart()
{
    if (!checkAtStart)
        return;
    reload();
    for (const ztk::auto_ptr<Association>& association : associations) {
        if (!association->isOwn()) {
            // One such entry is enough, because the sheet shows the whole list.
            UserInterface::current()->showAssociationsSheet(this);
            return;
        }
    }
}

void FileExtensionManager::notifyShell()
{
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

} // namespace FileAssociationManager
} // namespace DocKeeper

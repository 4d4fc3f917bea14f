/*
 * Finds out who owns a file extension in the registry and writes or removes this application's
 * claim to it. An association is built with the detected state, the user's clicks change only the
 * current state in memory, and the registry is touched when associate or unassociate is called.
 * Detection and registration build the ProgID and open command through the same helpers, so a
 * change to either makes existing registrations look foreign.
 */
#include "Association.h"

#include "ShellClasses.h"
#include "ztk/win32/registry_key.h"

namespace DocKeeper {
namespace FileAssociationManager {

using ztk::win32::registry_key;

namespace {

ztk::string ownProgId(const ztk::string& extension)
{
    return ShellClasses::progId(ShellClasses::applicationName(), extension);
}

// A ProgID made of the extension alone would be the extension's own key.
ztk::string checkedProgId(const ztk::string& extension)
{
    const ztk::string progId = ownProgId(extension);
    if (progId == extension)
        throw registry_key::registry_error(ERROR_INVALID_NAME,
                                           "Cannot associate '" + extension + "': the application has no name");
    return progId;
}

bool isMissing(const registry_key::registry_error& error)
{
    // Tells an absent key or value apart from other failures, such as denied access, which must
    // still reach the caller.
    return error.get_type() == ERROR_FILE_NOT_FOUND;
}

} // namespace

Association::Association(int state) : initialState(state), currentState(state) {}

Association::~Association() = default;

ztk::string Association::getForeignProgId()
{
    try {
        return ShellClasses::readValue(getExtension(), "");
    } catch (const ztk::exception&) {
        return "";
    }
}

void Association::cycleState()
{
    switch (currentState) {
    case ownAssociation:
        // An extension that began as foreign goes round foreign, none, own and back to foreign.
        // One that began as own or none alternates between own and none, as there is no other
        // owner to return to.
        currentState = initialState == foreignAssociation ? foreignAssociation : noAssociation;
        break;
    case noAssociation:
        currentState = ownAssociation;
        break;
    case foreignAssociation:
        currentState = noAssociation;
        break;
    default:
        break;
    }
}

int InteranalAssociation::detectState(const ztk::string& extension, const ztk::string& modifier,
                                      const ztk::string& suffix)
{
    try {
        const ztk::string progId = ownProgId(extension);
        // Another ProgID means another owner. Our own ProgID still counts as foreign when its
        // command differs, for example after the application has moved to another path.
        if (ShellClasses::readValue(extension, "") != progId)
            return foreignAssociation;
        const ztk::string command = ShellClasses::readValue(progId + "\\shell\\open\\command", "");
        return command == ShellClasses::openCommand(ShellClasses::applicationPath(), modifier, suffix)
                   ? ownAssociation
                   : foreignAssociation;
    } catch (const ztk::exception&) {
        // An exception from any of the reads ends here, so an extension that cannot be read counts
        // as unassociated.
        return noAssociation;
    }
}

// The extension points at the ProgID only once the ProgID is complete, so a failure on the way
// leaves no extension without its open command.
void InteranalAssociation::associate()
{
    const ztk::string extension = getExtension();
    const ztk::string progId = checkedProgId(extension);
    registry_key classes(HKEY_CURRENT_USER, ShellClasses::kUserClasses, true);
    {
        registry_key progKey(classes, progId, true);
        progKey.setStringValue("", getDescription());
        progKey.setIntValue("EditFlags", 0);
        registry_key shell(progKey, "shell", true);
        shell.setStringValue("open", "open");
        // Both levels, open and command, are created by this one call.
        registry_key command(shell, "open\\command", true);
        command.setStringValue(
            "", ShellClasses::openCommand(ShellClasses::applicationPath(), getShellCmdModifier(), getShellCmdSuffix()));
        registry_key icon(progKey, "DefaultIcon", true);
        // The suffix picks the first icon in the module, as icon indexes count from 0.
        icon.setStringValue("", getModuleName() + ",0");
    }
    registry_key(classes, extension, true).setStringValue("", progId);
    try {
        // The last argument asks for an existing key only, so Explorer's list is not created here.
        // An error rethrown from this step leaves the extension's registration above in place.
        const registry_key fileExts(HKEY_CURRENT_USER, ShellClasses::kExplorerFileExts, false);
        registry_key(fileExts, extension, true).setStringValue("ProgID", progId);
    } catch (const registry_key::registry_error& error) {
        if (!isMissing(error))
            throw;  // no per-user choices kept: nothing to point at the ProgID
    }
}

// Other programs' values under the extension (OpenWithProgids and the like) stay.
void InteranalAssociation::unassociate()
{
    const ztk::string extension = getExtension();
    registry_key classes(HKEY_CURRENT_USER, ShellClasses::kUserClasses, false);
    {
        registry_key extensionKey(classes, extension, false);
        bool ours = false;
        try {
            // An extension without a default value makes the query throw; ours then stays false
            // and nothing is deleted. The value is also kept when it names another program.
            ours = extensionKey.queryStringValue("") == ownProgId(extension);
        } catch (const registry_key::registry_error&) {
        }
        if (ours)
            extensionKey.deleteValue("");
    }
    // The block above has ended, and with it the key object for the extension, before the key is
    // deleted. This runs even if the value was not ours, but a key with content stays.
    classes.deleteKeyIfEmpty(extension);
}

DocumentAssociation::DocumentAssociation(const ztk::auto_ptr<Zfw::TemplateObject::Profile>& profile)
    : InteranalAssociation(detectState(profile->getFilterExt(), profile->getShellCmdModidifer(), kSuffix)),
      profile(profile)
{
}

ProjectAssociation::ProjectAssociation(const ztk::auto_ptr<Zfw::ProjectTemplate>& projectTemplate)
    : InteranalAssociation(detectState(projectTemplate->getDocString(4), "", kSuffix)), projectTemplate(projectTemplate)
{
}

ExternalAssociation::ExternalAssociation(const ztk::auto_ptr<Zfw::IAssociationManager>& manager,
                                         const ztk::string& extension)
    : Association(manager->getState(extension)), manager(manager), extension(extension)
{
}

} // namespace FileAssociationManager
} // namespace DocKeeper

#pragma once

// The shell file associations of the extensions that the templates handle: one object per
// extension, with the state found when it was made and the state the user wants. Registrations
// are written under the user's classes (HKCU\Software\Classes); detection reads the user's
// classes first and the machine's (HKEY_CLASSES_ROOT) after them.
#include <windows.h>

#include "Zfw/Interfaces.h"
#include "Zfw/Project.h"
#include "Zfw/TemplateObject.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace DocKeeper {
namespace FileAssociationManager {

enum EAssociationState { ownAssociation = 0, noAssociation = 1, foreignAssociation = 2 };

class Association : public ztk::ref_obj {
public:
    // Both the initial and the current state.
    explicit Association(int state);
    ~Association() override;

    virtual void associate() = 0;
    virtual void unassociate() = 0;
    virtual ztk::string getExtension() = 0;
    virtual HICON getIcon() = 0;
    virtual ztk::string getDescription() = 0;

    bool isOwn() const { return currentState == ownAssociation; }
    bool isForeign() const { return currentState == foreignAssociation; }
    int getInitialState() const { return initialState; }
    int getState() const { return currentState; }
    // The ProgID the extension is registered to now; "" when none can be read.
    ztk::string getForeignProgId();
    // The user's click: own to foreign (when it was foreign at first) or to none, none to own,
    // foreign to none.
    void cycleState();

private:
    int initialState;
    int currentState;
};

// An association that this module writes itself.
class InteranalAssociation : public Association {
public:
    using Association::Association;

    // Writes the ProgID with its open command and icon, then points the extension at it, then
    // the Explorer's per-user choice when that key exists. Throws registry_error.
    void associate() override;
    // Removes the extension's default value when it names this application's ProgID, and the
    // extension's key when nothing else is left in it. Throws registry_error when the
    // extension has no key of the user's.
    void unassociate() override;

    virtual ztk::string getModuleName() = 0;
    virtual ztk::string getShellCmdModifier() = 0;
    virtual ztk::string getShellCmdSuffix() = 0;

    // The state of extension's registration against the open command of modifier and suffix.
    static int detectState(const ztk::string& extension, const ztk::string& modifier, const ztk::string& suffix);
};

class DocumentAssociation : public InteranalAssociation {
public:
    explicit DocumentAssociation(const ztk::auto_ptr<Zfw::TemplateObject::Profile>& profile);

    ztk::string getExtension() override { return profile->getFilterExt(); }
    HICON getIcon() override { return profile->getIcon(); }
    ztk::string getDescription() override { return profile->getDocName(); }
    ztk::string getModuleName() override { return profile->getModuleName(); }
    ztk::string getShellCmdModifier() override { return profile->getShellCmdModidifer(); }
    ztk::string getShellCmdSuffix() override { return kSuffix; }

    static constexpr const char* kSuffix = " -Document \"%1\"";

private:
    ztk::auto_ptr<Zfw::TemplateObject::Profile> profile;
};

class ProjectAssociation : public InteranalAssociation {
public:
    explicit ProjectAssociation(const ztk::auto_ptr<Zfw::ProjectTemplate>& projectTemplate);

    ztk::string getExtension() override { return projectTemplate->getDocString(4); }
    HICON getIcon() override { return projectTemplate->getIcon(); }
    ztk::string getDescription() override { return projectTemplate->getDocString(6); }
    ztk::string getModuleName() override { return projectTemplate->getModuleName(); }
    ztk::string getShellCmdModifier() override { return ""; }
    ztk::string getShellCmdSuffix() override { return kSuffix; }

    static constexpr const char* kSuffix = " -Project \"%1\"";

private:
    ztk::auto_ptr<Zfw::ProjectTemplate> projectTemplate;
};

// An extension that another component's association manager takes care of.
class ExternalAssociation : public Association {
public:
    ExternalAssociation(const ztk::auto_ptr<Zfw::IAssociationManager>& manager, const ztk::string& extension);

    void associate() override { manager->associate(extension); }
    void unassociate() override { manager->unassociate(extension); }
    ztk::string getExtension() override { return extension; }
    HICON getIcon() override { return manager->getIcon(extension); }
    ztk::string getDescription() override { return manager->getDescription(extension); }

private:
    ztk::auto_ptr<Zfw::IAssociationManager> manager;
    ztk::string extension;
};

} // namespace FileAssociationManager
} // namespace DocKeeper

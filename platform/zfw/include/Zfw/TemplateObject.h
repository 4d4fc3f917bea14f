#pragma once

#include <windows.h>

#include <vector>

#include "Zfw/ZfwExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/path.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Zfw {

class MRUAgent;

// The field of a line-feed separated document string (window title, document name, new-file
// name, filter name, filter extension, file type id, file type name); empty past the end.
ZFW_API ztk::string docStringField(const ztk::string& docString, unsigned int index);

// What a document template knows of its file types: a list of profiles, one of them the
// default, and the recent lists it shares with the other templates.
class ZFW_API TemplateObject : public ztk::ref_obj {
public:
    // One file type of a template.
    class ZFW_API Profile : public ztk::ref_obj {
    public:
        // docString: the line-feed separated fields of docStringField. The handles are not owned.
        Profile(const ztk::string& docString, HICON icon, HINSTANCE instance, HACCEL accel,
                const ztk::string& moduleName);
        ~Profile() override;

        virtual HICON getIcon() const;
        virtual HACCEL getAccelTable() const;
        // The description of the type in file dialogs.
        virtual ztk::string getFilterName() const;
        // The extension with its dot (".txt"); empty when the type has none.
        virtual ztk::string getFilterExt() const;
        virtual ztk::string getDocName() const;
        virtual ztk::string getFileNewName() const;
        virtual ztk::string getModuleName() const;
        // Extra text of the shell's open verb; empty.
        virtual ztk::string getShellCmdModidifer() const;

        const ztk::string& getDocString() const { return m_docString; }
        HINSTANCE getInstance() const { return m_instance; }

    private:
        ztk::string m_docString;
        HICON m_icon;
        HINSTANCE m_instance;
        HACCEL m_accel;
        ztk::string m_moduleName;
    };

    TemplateObject();
    ~TemplateObject() override;

    // The profile for a file, or null: by default the first profile whose extension equals the
    // file's (without regard to case).
    virtual ztk::auto_ptr<Profile> matchDocProfile(const char* fileName);

    const ztk::string& getName() const { return m_name; }
    void setName(const ztk::string& name) { m_name = name; }

    void appendProfile(const ztk::auto_ptr<Profile>& profile);
    // Removes every profile, the default one included.
    void removeAllProfiles();
    unsigned long getNumberOfProfiles() const { return static_cast<unsigned long>(m_profiles.size()); }
    // Null past the end.
    ztk::auto_ptr<Profile> getProfile(unsigned long index) const;
    // The profile set as default; otherwise the first one; null without profiles.
    ztk::auto_ptr<Profile> getDefaultProfile() const;
    void setDefaultProfile(const ztk::auto_ptr<Profile>& profile);
    // The template's name; when it has none, the default profile's document name.
    ztk::string getCommonDocTypeName() const;
    // The default profile's icon; null without profiles.
    HICON getCommonDocIcon() const;

    ztk::auto_ptr<MRUAgent> getMRU() const;
    void setMRU(const ztk::auto_ptr<MRUAgent>& mru);

private:
    ztk::string m_name;
    std::vector<ztk::auto_ptr<Profile>> m_profiles;
    ztk::auto_ptr<Profile> m_defaultProfile;
    ztk::auto_ptr<MRUAgent> m_mru;
};

// A file type described by one document string and its resources (the base of project
// templates).
class ZFW_API Template : public ztk::ref_obj {
public:
    Template();
    ~Template() override;

    // Field index of the document string (2 new-file name, 3 filter name, 4 extension, 6 type
    // name).
    virtual ztk::string getDocString(unsigned int index) const;
    virtual HICON getIcon() const;
    virtual HACCEL getAccelTable() const;
    // Non-zero when the file's extension equals field 4 (without regard to case).
    virtual int matchDocType(const char* fileName) const;

protected:
    void setDocString(const ztk::string& docString) { m_docString = docString; }
    void setIcon(HICON icon) { m_icon = icon; }
    void setAccelTable(HACCEL accel) { m_accel = accel; }

private:
    ztk::string m_docString;
    HICON m_icon = nullptr;
    HACCEL m_accel = nullptr;
};

// True when the file name ends with the extension (dot included), without regard to case; an
// empty extension matches nothing.
ZFW_API bool extensionMatches(const char* fileName, const ztk::string& extension);

} // namespace Zfw

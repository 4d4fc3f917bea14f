/*
 * Reads newline-separated description strings and uses their fields to match file names to
 * document types. A TemplateObject keeps its profiles in the order they were appended, searches
 * them by extension, and takes its common name and icon from the default profile. A Template has a
 * single description of its own and matches against that.
 */
#include "Zfw/TemplateObject.h"

#include <cstring>

#include "Zfw/MRUAgent.h"

namespace Zfw {

// Fields count from 0, and each turn of the loop steps over one newline. In "\nLog\nLog\nLog
// Files\n.log" field 0 is empty, 1 is "Log" and 4 is ".log". A field past the end gives the same
// empty string as a field that is present but empty.
ztk::string docStringField(const ztk::string& docString, unsigned int index)
{
    std::string::size_type start = 0;
    for (unsigned int i = 0; i < index; ++i) {
        start = docString.find('\n', start);
        if (start == std::string::npos)
            return ztk::string();
        ++start;
    }
    // The last field has no newline behind it and runs to the end of the string.
    std::string::size_type end = docString.find('\n', start);
    return ztk::string(docString.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

bool extensionMatches(const char* fileName, const ztk::string& extension)
{
    // An empty extension has to fail here, because an empty tail would equal the end of any file
    // name.
    if (!fileName || extension.empty())
        return false;
    std::size_t length = std::strlen(fileName);
    // Keeps the pointer computed below from landing before the start of fileName.
    if (length < extension.size())
        return false;
    return lstrcmpiA(fileName + length - extension.size(), extension.c_str()) == 0;
}

TemplateObject::Profile::Profile(const ztk::string& docString, HICON icon, HINSTANCE instance, HACCEL accel,
                                 const ztk::string& moduleName)
    : m_docString(docString), m_icon(icon), m_instance(instance), m_accel(accel), m_moduleName(moduleName)
{
}

TemplateObject::Profile::~Profile() = default;

HICON TemplateObject::Profile::getIcon() const { return m_icon; }
HACCEL TemplateObject::Profile::getAccelTable() const { return m_accel; }
ztk::string TemplateObject::Profile::getFilterName() const { return docStringField(m_docString, 3); }
ztk::string TemplateObject::Profile::getFilterExt() const { return docStringField(m_docString, 4); }
ztk::string TemplateObject::Profile::getDocName() const { return docStringField(m_docString, 1); }
ztk::string TemplateObject::Profile::getFileNewName() const { return docStringField(m_docString, 2); }
ztk::string TemplateObject::Profile::getModuleName() const { return m_moduleName; }
ztk::string TemplateObject::Profile::getShellCmdModidifer() const { return ztk::string(); }

TemplateObject::TemplateObject() = default;

TemplateObject::~TemplateObject() = default;

ztk::auto_ptr<TemplateObject::Profile> TemplateObject::matchDocProfile(const char* fileName)
{
    // The first match wins, so the order of appending decides between profiles with the same
    // extension.
    for (const ztk::auto_ptr<Profile>& profile : m_profiles)
        if (extensionMatches(fileName, profile->getFilterExt()))
            return profile;
    return ztk::auto_ptr<Profile>();
}

void TemplateObject::appendProfile(const ztk::auto_ptr<Profile>& profile)
{
    // Dropping null here is what lets matchDocProfile dereference the entries without a check.
    if (profile)
        m_profiles.push_back(profile);
}

void TemplateObject::removeAllProfiles()
{
    m_profiles.clear();
    // The default is held apart from the list; without the reset a removed profile would still be
    // returned as the default.
    m_defaultProfile.reset();
}

ztk::auto_ptr<TemplateObject::Profile> TemplateObject::getProfile(unsigned long index) const
{
    return index < m_profiles.size() ? m_profiles[index] : ztk::auto_ptr<Profile>();
}

ztk::auto_ptr<TemplateObject::Profile> TemplateObject::getDefaultProfile() const
{
    if (m_defaultProfile)
        return m_defaultProfile;
    return getProfile(0);
}

void TemplateObject::setDefaultProfile(const ztk::auto_ptr<Profile>& profile)
{
    // Null brings back the fallback to the first profile. The profile is not required to be in the
    // list.
    m_defaultProfile = profile;
}

ztk::string TemplateObject::getCommonDocTypeName() const
{
    // An explicit name takes precedence over the default profile's document name.
    if (!m_name.empty())
        return m_name;
    ztk::auto_ptr<Profile> profile = getDefaultProfile();
    return profile ? profile->getDocName() : ztk::string();
}

HICON TemplateObject::getCommonDocIcon() const
{
    ztk::auto_ptr<Profile> profile = getDefaultProfile();
    return profile ? profile->getIcon() : nullptr;
}

ztk::auto_ptr<MRUAgent> TemplateObject::getMRU() const { return m_mru; }

void TemplateObject::setMRU(const ztk::auto_ptr<MRUAgent>& mru) { m_mru = mru; }

Template::Template() = default;

Template::~Template() = default;

ztk::string Template::getDocString(unsigned int index) const { return docStringField(m_docString, index); }
HICON Template::getIcon() const { return m_icon; }
HACCEL Template::getAccelTable() const { return m_accel; }

int Template::matchDocType(const char* fileName) const
{
    return extensionMatches(fileName, getDocString(4)) ? 1 : 0;
}

} // namespace Zfw

/*
 * Keeps a window layout in a profile section by handing the work to the proxy. Each load or save
 * first rebuilds the section name from a resource string, the profile domain and the given name,
 * so setProfileDomain has to come before them to have an effect. The default-location calls run
 * through the same load and save with a name taken from the library's resources.
 */
#include "Zfw/Mfc/DockState.h"

#include "Resource.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace Zfw {
namespace Mfc {

namespace {

// A string of this library; call with its resources current.
ztk::string ownString(unsigned int id)
{
    CString text;
    text.LoadString(id);
    return ztk::string(static_cast<const char*>(text));
}

} // namespace

DockState::DockState(Proxy* proxy) : proxy(proxy), loaded(false), defaultToolbarsDisabled(false) {}

DockState::~DockState() = default;

void DockState::makeSection(const ztk::string& name)
{
    // With domain "D" and name "N" the section is the resource text followed by "\D.N".
    section = ownString(IDS_CONTROLBARS_SECTION) + "\\" + profileDomain + "." + name;
}

bool DockState::load(const ztk::string& name)
{
    ResSwitcher ownResources;
    makeSection(name);
    // A load_exception from the proxy becomes a plain false; save has no such handler and lets
    // exceptions through.
    try {
        loaded = proxy->load(section);
    } catch (const load_exception&) {
        loaded = false;
    }
    return loaded;
}

bool DockState::save(const ztk::string& name)
{
    ResSwitcher ownResources;
    makeSection(name);
    return proxy->save(section);
}

bool DockState::loadFromDefaultLocation()
{
    ResSwitcher ownResources;
    return load(ownString(IDS_DEFAULT_LAYOUT));
}

bool DockState::saveToDefaultLocation()
{
    ResSwitcher ownResources;
    return save(ownString(IDS_DEFAULT_LAYOUT));
}

bool DockState::setInitial()
{
    // A layout made by the proxy was not loaded, so the flag drops even after an earlier
    // successful load.
    loaded = false;
    return proxy->createDefault();
}

void DockState::setProfileDomain(const ztk::string& domain)
{
    profileDomain = domain;
}

bool DockState::getState(CWnd* frame)
{
    return proxy->getState(frame);
}

bool DockState::setState(CWnd* frame)
{
    return proxy->setState(frame);
}

void DockState::addToolbar(unsigned int stringId)
{
    CString text;
    text.LoadString(stringId);
    toolbarNames.push_back(ztk::string(static_cast<const char*>(text)));
}

void DockState::addToolbar(const ztk::string& name)
{
    toolbarNames.push_back(name);
}

bool DockState::operator==(const DockState& other) const
{
    return section == other.section && loaded == other.loaded &&
           defaultToolbarsDisabled == other.defaultToolbarsDisabled && toolbarNames == other.toolbarNames;
}

} // namespace Mfc
} // namespace Zfw

/*
 * Passes the support library's settings calls to a COM settings object and turns failed results
 * into ncl::ESettings. Child wrappers are made on first use and kept in a map, so a reference from
 * subSettings stays valid as long as this wrapper lives.
 */
#include "com/SettingsWrapper.h"

#include "com/AnsiText.h"
#include "ncl/Exceptions.h"

#include <comdef.h>

namespace Kavrel {

ncl::Settings& SettingsWrapper::subSettings(const std::string& name)
{
    auto found = m_children.find(name);
    if (found == m_children.end()) {
        ATL::CComPtr<ISettings> child;
        // A failure is remembered as well: the null child enters the map, and the wrapped object
        // is not asked for that name again.
        if (m_settings && FAILED(m_settings->get_SubSettings(_bstr_t(name.c_str()), &child)))
            child.Release();
        found = m_children.emplace(name, std::make_shared<SettingsWrapper>(child)).first;
    }
    return *found->second;
}

std::string SettingsWrapper::getString(const std::string& name)
{
    BSTR value = nullptr;
    if (!m_settings || FAILED(m_settings->get_Item(_bstr_t(name.c_str()), &value)))
        throw ncl::ESettings(&ncl::ESettings::notFound);
    const std::string text = ansiText(value);
    SysFreeString(value);
    return text;
}

void SettingsWrapper::setString(const std::string& name, const std::string& value)
{
    if (!m_settings || FAILED(m_settings->put_Item(_bstr_t(name.c_str()), _bstr_t(value.c_str()))))
        throw ncl::ESettings(&ncl::ESettings::unspecified);
}

} // namespace Kavrel

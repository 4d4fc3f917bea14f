// Any ISettings object (the registry class, the in-memory class or a client's own) read
// through the support library's settings interface.
#pragma once

#include "CKavrel5Adapter.h"
#include "ncl/Settings.h"

#include <atlbase.h>

#include <map>
#include <memory>
#include <string>

namespace Kavrel {

class SettingsWrapper : public ncl::Settings {
public:
    // A null object stands for sub-settings the wrapped object could not give: reads are "not
    // found", writes fail.
    explicit SettingsWrapper(ISettings* settings) : m_settings(settings) {}

    Settings& subSettings(const std::string& name) override;
    std::string getString(const std::string& name) override;
    void setString(const std::string& name, const std::string& value) override;
    void removeValue(const std::string&) override {}

private:
    ATL::CComPtr<ISettings> m_settings;
    std::map<std::string, std::shared_ptr<SettingsWrapper>> m_children;
};

} // namespace Kavrel

// Settings over a registry key of HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE. Every operation
// opens the key with just the access it needs and closes it again.
#pragma once

#include "ncl/Settings.h"

#include <windows.h>

#include <map>
#include <memory>
#include <string>

namespace ncl {

class WindowsRegistrySettings : public Settings {
public:
    enum class Creation {
        atOpen,  // the key is created (when missing) by the constructor
        onWrite, // the key is only created by a write; a missing key reads as "not found"
    };

    // A root object; the path gets a trailing backslash when it has none. Throws ESettings when
    // the key cannot be opened (or, atOpen, created).
    WindowsRegistrySettings(bool currentUser, const std::string& rootPath, Creation creation = Creation::atOpen);

    Settings& subSettings(const std::string& name) override;
    std::string getString(const std::string& name) override;
    void setString(const std::string& name, const std::string& value) override;
    std::int32_t getInteger(const std::string& name) override;
    void setInteger(const std::string& name, std::int32_t value) override;
    void removeValue(const std::string& name) override;

    // The parent's path (a root's own path) followed by "name\" when the name is not empty.
    std::string keyPath() const;

private:
    // A child: one trailing backslash is removed from the name.
    WindowsRegistrySettings(const std::string& name, WindowsRegistrySettings& parent);

    void openAtConstruction();
    HKEY hive() const { return m_currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

    WindowsRegistrySettings* m_parent = nullptr;
    std::string m_rootPath;
    std::string m_name;
    bool m_currentUser;
    Creation m_creation;
    std::map<std::string, std::unique_ptr<WindowsRegistrySettings>> m_children;
};

} // namespace ncl

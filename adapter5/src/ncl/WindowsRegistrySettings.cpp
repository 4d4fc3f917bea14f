/*
 * Keeps settings in the Windows registry as a tree of objects, one for each key. The root holds a
 * path, and a child holds its name and a pointer to its parent, from which keyPath builds the full
 * path on demand. Each read or write opens the key with just the access it needs and closes it
 * again, so no handle is held between calls. Registry errors leave as ESettings, which lets
 * getStringOr supply defaults.
 */
#include "ncl/WindowsRegistrySettings.h"

#include "ncl/Conversions.h"
#include "ncl/Exceptions.h"

#include <cstring>
#include <vector>

namespace ncl {
namespace {

// Windows reports a missing key and a missing value with the same code, so both become notFound
// and a default covers either. Other errors, such as denied access, become unspecified.
[[noreturn]] void throwRegistryError(LONG error)
{
    throw ESettings(error == ERROR_FILE_NOT_FOUND ? &ESettings::notFound : &ESettings::unspecified);
}

// An open key, closed when it goes.
class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    // Meant for one open per object, as a second one would overwrite the handle without closing
    // the first.
    HKEY* out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

void openExisting(HKEY hive, const std::string& path, REGSAM access, OpenKey& key)
{
    const LONG result = RegOpenKeyExA(hive, path.c_str(), 0, access, key.out());
    if (result != ERROR_SUCCESS)
        throwRegistryError(result);
}

void openOrCreate(HKEY hive, const std::string& path, REGSAM access, OpenKey& key)
{
    // Opens the key if it exists, else creates it along with any missing keys above it.
    // Non-volatile keys survive a restart.
    const LONG result =
        RegCreateKeyExA(hive, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.out(), nullptr);
    if (result != ERROR_SUCCESS)
        throwRegistryError(result);
}

} // namespace

WindowsRegistrySettings::WindowsRegistrySettings(bool currentUser, const std::string& rootPath, Creation creation)
    : m_rootPath(rootPath), m_currentUser(currentUser), m_creation(creation)
{
    // keyPath appends child names directly, so the root path has to end in a backslash.
    if (m_rootPath.empty() || m_rootPath.back() != '\\')
        m_rootPath += '\\';
    openAtConstruction();
}

// The parent pointer stays valid because the parent's m_children owns this object. The hive and
// the creation mode are inherited, so a whole tree behaves alike.
WindowsRegistrySettings::WindowsRegistrySettings(const std::string& name, WindowsRegistrySettings& parent)
    : m_parent(&parent), m_name(name), m_currentUser(parent.m_currentUser), m_creation(parent.m_creation)
{
    // keyPath adds the separator itself, so one given with the name would be doubled.
    if (!m_name.empty() && m_name.back() == '\\')
        m_name.pop_back();
    openAtConstruction();
}

void WindowsRegistrySettings::openAtConstruction()
{
    OpenKey key;
    if (m_creation == Creation::atOpen) {
        openOrCreate(hive(), keyPath(), KEY_QUERY_VALUE, key);
        return;
    }
    // Only a probe: a missing key is accepted and first created by a write, while other errors,
    // such as denied access, show up at construction.
    const LONG result = RegOpenKeyExA(hive(), keyPath().c_str(), 0, KEY_QUERY_VALUE, key.out());
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
        throwRegistryError(result);
}

std::string WindowsRegistrySettings::keyPath() const
{
    // Recurses up to the root. Under "Software\X\" the child "A\B" gives "Software\X\A\B\", so one
    // name may span several levels. A child with an empty name stands for its parent's key.
    std::string path = m_parent ? m_parent->keyPath() : m_rootPath;
    if (!m_name.empty())
        path += m_name + '\\';
    return path;
}

Settings& WindowsRegistrySettings::subSettings(const std::string& name)
{
    auto found = m_children.find(name);
    // The child is built before it enters the map, so a throwing constructor leaves no entry
    // behind. Later calls with the same name return the same object, and its address stays fixed
    // as the map grows.
    if (found == m_children.end())
        found = m_children.emplace(name, std::unique_ptr<WindowsRegistrySettings>(new WindowsRegistrySettings(name, *this)))
                    .first;
    return *found->second;
}

std::string WindowsRegistrySettings::getString(const std::string& name)
{
    validateValueName(name);
    OpenKey key;
    openExisting(hive(), keyPath(), KEY_QUERY_VALUE, key);
    // The limit is 2048 bytes including any terminator; a longer value makes the query fail and is
    // reported as unspecified.
    std::vector<char> buffer(2048, '\0');
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(buffer.size());
    const LONG result =
        RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (result != ERROR_SUCCESS)
        throwRegistryError(result);
    if (type != REG_SZ)
        throw ESettings(&ESettings::incompatibleTypes);
    // Registry strings need not be stored with a terminator, so the search for one is bounded by
    // the buffer.
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

void WindowsRegistrySettings::setString(const std::string& name, const std::string& value)
{
    validateValueName(name);
    OpenKey key;
    openOrCreate(hive(), keyPath(), KEY_SET_VALUE, key);
    // The size must count the terminator: "1000" is stored as 5 bytes.
    const LONG result = RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>(value.size() + 1));
    if (result != ERROR_SUCCESS)
        throwRegistryError(result);
}

// Replaces the base class's text conversion and reads the binary number that setInteger stores.
std::int32_t WindowsRegistrySettings::getInteger(const std::string& name)
{
    validateValueName(name);
    OpenKey key;
    openExisting(hive(), keyPath(), KEY_QUERY_VALUE, key);
    std::int32_t value = 0;
    DWORD size = sizeof value;
    const LONG result = RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    if (result != ERROR_SUCCESS)
        throwRegistryError(result);
    return value;
}

void WindowsRegistrySettings::setInteger(const std::string& name, std::int32_t value)
{
    validateValueName(name);
    OpenKey key;
    openOrCreate(hive(), keyPath(), KEY_SET_VALUE, key);
    // The bit pattern is kept, so -1 is stored as 0xFFFFFFFF and getInteger returns -1. getString
    // refuses such a value with incompatibleTypes.
    const DWORD number = static_cast<DWORD>(value);
    const LONG result =
        RegSetValueExA(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    if (result != ERROR_SUCCESS)
        throwRegistryError(result);
}

void WindowsRegistrySettings::removeValue(const std::string& name)
{
    validateValueName(name);
    OpenKey key;
    // Opens without creating, so removing from a missing key throws notFound, just as removing a
    // missing value does.
    openExisting(hive(), keyPath(), KEY_SET_VALUE, key);
    const LONG result = RegDeleteValueA(key.get(), name.c_str());
    if (result != ERROR_SUCCESS)
        throwRegistryError(result);
}

} // namespace ncl

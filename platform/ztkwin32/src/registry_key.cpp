/*
 * Wraps one registry key handle and turns each failed call into a registry_error that names the
 * key or value concerned. A key is opened relative to a hive or to another key's handle, and
 * m_path is kept alongside for messages and for building the paths of subkeys. Values of unknown
 * length are read in two calls, one for the size and one for the data, and the pair is repeated if
 * the value grew in between.
 */
#include "ztk/win32/registry_key.h"

#include <vector>

#include "win32_error.h"

namespace ztk {
namespace win32 {

namespace {

[[noreturn]] void fail(LONG code, const char* what, const string& subject)
{
    throw registry_key::registry_error(code, describe_error(string(what) + " '" + subject + "'", code));
}

// A value that keeps growing between the size query and the read is given up after this.
const int max_attempts = 8;

} // namespace

registry_key::registry_error::registry_error(unsigned long error_code, const string& message)
    : exception(error_code, message)
{
}

registry_key::registry_key(HKEY hive, const string& path, bool create) : m_key(nullptr), m_path(path)
{
    open(hive, path, create);
}

// The path is joined with a backslash only when both parts have text: "Software" and "App" give
// "Software\App", while an empty path leaves "Software". The system is given the parent's handle
// and the relative path, not this joined text.
registry_key::registry_key(const registry_key& parent, const string& path, bool create)
    : m_key(nullptr), m_path(parent.m_path.empty() || path.empty() ? parent.m_path + path : parent.m_path + "\\" + path)
{
    open(parent.m_key, path, create);
}

registry_key::~registry_key()
{
    if (m_key)
        RegCloseKey(m_key);
}

// Read and write access where the caller may write; read-only where the system refuses more.
void registry_key::open(HKEY base, const string& path, bool create)
{
    // DELETE is asked for separately because KEY_WRITE does not include it and RegDeleteTreeA
    // requires it of the handle.
    const REGSAM full = KEY_READ | KEY_WRITE | DELETE;
    LONG result;
    if (create) {
        result = RegCreateKeyExA(base, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, full, nullptr, &m_key,
                                 nullptr);
    } else {
        result = RegOpenKeyExA(base, path.c_str(), 0, full, &m_key);
        // Only a refusal of access leads to the second try; a missing key fails at once. On a key
        // opened read-only, later writes are refused by the system and throw there. Creating has
        // no such second try.
        if (result == ERROR_ACCESS_DENIED)
            result = RegOpenKeyExA(base, path.c_str(), 0, KEY_READ, &m_key);
    }
    if (result != ERROR_SUCCESS) {
        // Both constructors end here on failure, and a constructor that throws does not run the
        // destructor, so there must be no handle left to close.
        m_key = nullptr;
        fail(result, create ? "Cannot create registry key" : "Cannot open registry key", m_path);
    }
}

// With a null buffer the system reports only the type and size, which is how the callers here use
// it before they allocate.
void registry_key::query(const string& name, DWORD* type, void* buffer, DWORD* size) const
{
    const LONG result = RegQueryValueExA(m_key, name.c_str(), nullptr, type, static_cast<BYTE*>(buffer), size);
    if (result != ERROR_SUCCESS)
        fail(result, "Cannot read registry value", m_path + "\\" + name);
}

string registry_key::queryStringValue(const string& name) const
{
    // The value may grow between the size query and the read: query again.
    for (int attempt = 1;; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        query(name, &type, nullptr, &size);
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            fail(ERROR_INVALID_DATATYPE, "Registry value is not a string", m_path + "\\" + name);
        // Even a value of 0 bytes gets one zero byte, so it reads as an empty text.
        std::vector<char> text(size + 1, '\0');
        // The call overwrites this with the length it found, so each attempt starts again from the
        // size just queried.
        DWORD read = size;
        const LONG result = RegQueryValueExA(m_key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                                             &read);
        // Attempts 1 to 7 go round again when the value has outgrown the buffer; the eighth falls
        // through and throws the system's error.
        if (result == ERROR_MORE_DATA && attempt < max_attempts)
            continue;
        if (result != ERROR_SUCCESS)
            fail(result, "Cannot read registry value", m_path + "\\" + name);
        // A stored text need not end with its NUL; the extra byte terminates it either way.
        return string(text.data());
    }
}

unsigned long registry_key::queryIntValue(const string& name) const
{
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LONG result = RegQueryValueExA(m_key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    // ERROR_MORE_DATA means the value is longer than 4 bytes and so no DWORD. It is tested ahead
    // of the general failure to be reported as a wrong type, as is a REG_DWORD stored with fewer
    // than 4 bytes.
    if (result == ERROR_MORE_DATA || (result == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof(value))))
        fail(ERROR_INVALID_DATATYPE, "Registry value is not a DWORD", m_path + "\\" + name);
    if (result != ERROR_SUCCESS)
        fail(result, "Cannot read registry value", m_path + "\\" + name);
    return value;
}

unsigned long registry_key::queryBinarySize(const string& name) const
{
    DWORD size = 0;
    query(name, nullptr, nullptr, &size);
    return size;
}

// Reads the whole value into a buffer of its own first. The caller's buffer is written only after
// success, and one that is too small gets the beginning of the value instead of an error.
unsigned long registry_key::queryBinaryValue(const string& name, void* buffer, unsigned long size) const
{
    if (!buffer && size)
        throw memory_exception(memory_exception::null_pointer, "registry_key::queryBinaryValue");
    for (int attempt = 1;; ++attempt) {
        DWORD stored = 0;
        query(name, nullptr, nullptr, &stored);
        std::vector<BYTE> bytes(stored);
        DWORD read = stored;
        const LONG result = RegQueryValueExA(m_key, name.c_str(), nullptr, nullptr, bytes.data(), &read);
        if (result == ERROR_MORE_DATA && attempt < max_attempts)
            continue;
        if (result != ERROR_SUCCESS)
            fail(result, "Cannot read registry value", m_path + "\\" + name);
        // With 10 bytes stored and room for 4, 4 are copied and returned; with 3 stored and room
        // for 8, it is 3.
        const unsigned long copied = read < size ? read : size;
        if (copied)
            std::copy(bytes.begin(), bytes.begin() + copied, static_cast<BYTE*>(buffer));
        return copied;
    }
}

void registry_key::setStringValue(const string& name, const string& text)
{
    // The length counts the terminating NUL, as REG_SZ expects: "abc" is stored as 4 bytes.
    const LONG result = RegSetValueExA(m_key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                       static_cast<DWORD>(text.size() + 1));
    if (result != ERROR_SUCCESS)
        fail(result, "Cannot write registry value", m_path + "\\" + name);
}

void registry_key::setIntValue(const string& name, unsigned long value)
{
    const DWORD dword = value;
    const LONG result = RegSetValueExA(m_key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword),
                                       sizeof(dword));
    if (result != ERROR_SUCCESS)
        fail(result, "Cannot write registry value", m_path + "\\" + name);
}

void registry_key::setBinaryValue(const string& name, const void* data, unsigned long size)
{
    // A null pointer is accepted with size 0, which stores an empty value.
    if (!data && size)
        throw memory_exception(memory_exception::null_pointer, "registry_key::setBinaryValue");
    const LONG result = RegSetValueExA(m_key, name.c_str(), 0, REG_BINARY, static_cast<const BYTE*>(data), size);
    if (result != ERROR_SUCCESS)
        fail(result, "Cannot write registry value", m_path + "\\" + name);
}

void registry_key::deleteKeyRecursive(const string& name)
{
    if (name.empty())
        fail(ERROR_INVALID_PARAMETER, "Cannot delete registry key", m_path + "\\");
    const LONG result = RegDeleteTreeA(m_key, name.c_str());
    if (result != ERROR_SUCCESS)
        fail(result, "Cannot delete registry key", m_path + "\\" + name);
}

void registry_key::deleteValue(const string& name)
{
    const LONG result = RegDeleteValueA(m_key, name.c_str());
    if (result != ERROR_SUCCESS)
        fail(result, "Cannot delete registry value", m_path + "\\" + name);
}

bool registry_key::deleteKeyIfEmpty(const string& name)
{
    // An empty name would open this key itself as the subkey, so the test below would look at the
    // wrong key.
    if (name.empty())
        fail(ERROR_INVALID_PARAMETER, "Cannot delete registry key", m_path + "\\");
    {
        // The block closes this handle before the deletion; a key deleted while a handle is open
        // stays marked for deletion until the last one closes. A missing subkey already throws
        // from this constructor.
        const registry_key subkey(*this, name, false);
        DWORD subkeys = 0;
        DWORD values = 0;
        const LONG result = RegQueryInfoKeyA(subkey.m_key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                             &values, nullptr, nullptr, nullptr, nullptr);
        if (result != ERROR_SUCCESS)
            fail(result, "Cannot read registry key", subkey.m_path);
        if (subkeys || values)
            return false;
    }
    // RegDeleteKeyA does not delete a key that has subkeys, so one created since the count makes
    // this throw and is kept.
    const LONG result = RegDeleteKeyA(m_key, name.c_str());
    if (result != ERROR_SUCCESS)
        fail(result, "Cannot delete registry key", m_path + "\\" + name);
    return true;
}

} // namespace win32
} // namespace ztk

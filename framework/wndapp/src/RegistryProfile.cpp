/*
 * Stores an application's settings in the registry below hive\root\name, with one subkey for each
 * section. Each access opens its own registry_key, so no handle is held between calls. Toolkit
 * exceptions stop here: reads give the caller's default and writes do nothing, so callers are not
 * told of a failure. Booleans and indexed values are kept as strings and pass through read_string
 * and write_string.
 */
#include "Zfw/Mfc/App/RegistryProfile.h"

#include <cstdlib>

#include "ztk/win32/registry_key.h"

namespace Zfw {
namespace Mfc {
namespace App {

namespace {

using ztk::win32::registry_key;

const char* const kTrue = "true";
const char* const kFalse = "false";

// Runs a registry read; any toolkit failure (registry or memory) gives the fallback.
template <typename Read, typename Result>
Result readOr(Read read, Result fallback)
{
    try {
        return read();
    } catch (const ztk::exception&) {
        // The type of the fallback fixes the return type, so the value read is converted to it.
        // Exceptions outside ztk::exception still reach the caller.
        return fallback;
    }
}

// Runs a registry write (or a read into a buffer); a toolkit failure leaves things as they were.
template <typename Write>
void ignoringFailure(Write write)
{
    try {
        write();
    } catch (const ztk::exception&) {
    }
}

} // namespace

// The name may hold backslashes: root "Software" and name "Maker\App 4.3" give "Software\Maker\App
// 4.3", and section "View" then lies one level below that.
RegistryProfile::RegistryProfile(const ztk::string& name, const ztk::string& root, HKEY hive)
    : basePath(root + "\\" + name), hive(hive)
{
}

RegistryProfile::~RegistryProfile() = default;

ztk::string RegistryProfile::subkey(const ztk::string& section) const
{
    return basePath + "\\" + section;
}

ztk::string RegistryProfile::read_string(const ztk::string& section, const ztk::string& key,
                                         const ztk::string& default_value)
{
    return readOr([&] { return registry_key(hive, subkey(section), false).queryStringValue(key); }, default_value);
}

long RegistryProfile::read_int(const ztk::string& section, const ztk::string& key, long default_value)
{
    return readOr([&] { return static_cast<long>(registry_key(hive, subkey(section), false).queryIntValue(key)); },
                  default_value);
}

bool RegistryProfile::read_bool(const ztk::string& section, const ztk::string& key, bool default_value)
{
    // The default is turned into text first, so a missing value takes the same path as a stored
    // one. Any stored text other than "true", in whatever case, reads as false: "1" gives false
    // even when the default is true.
    ztk::string text = read_string(section, key, default_value ? kTrue : kFalse);
    return text.to_lower() == kTrue;
}

void RegistryProfile::write_string(const ztk::string& section, const ztk::string& key, const ztk::string& value)
{
    ignoringFailure([&] { registry_key(hive, subkey(section), true).setStringValue(key, value); });
}

void RegistryProfile::write_int(const ztk::string& section, const ztk::string& key, long value)
{
    // The registry number is unsigned. A value of -1 is stored as 4294967295, and the cast in
    // read_int turns it back into -1.
    ignoringFailure([&] { registry_key(hive, subkey(section), true).setIntValue(key, static_cast<unsigned long>(value)); });
}

void RegistryProfile::write_bool(const ztk::string& section, const ztk::string& key, bool value)
{
    write_string(section, key, value ? kTrue : kFalse);
}

void RegistryProfile::read_multiple(const ztk::string& section, const ztk::string& key, char separator,
                                    const ztk::string& prefix, index_list& values)
{
    read_index_list(section, key, separator, prefix, values);
}

ztk::string RegistryProfile::read_by_index_string(const ztk::string& section, const ztk::string& key, long index)
{
    return read_string(section, indexed_key(key, index), ztk::string());
}

long RegistryProfile::read_by_index_int(const ztk::string& section, const ztk::string& key, long index)
{
    // A missing entry reads as empty text, from which atoi makes 0, so a caller cannot tell it
    // from a stored 0. Text after the digits is ignored: "12x" gives 12.
    return std::atoi(read_by_index_string(section, key, index).c_str());
}

void RegistryProfile::write_by_index_string(const ztk::string& section, const ztk::string& key, long index,
                                            const ztk::string& value)
{
    write_string(section, indexed_key(key, index), value);
}

void RegistryProfile::write_binary(const ztk::string& section, const ztk::string& key, const void* data,
                                   unsigned long size)
{
    ignoringFailure([&] { registry_key(hive, subkey(section), true).setBinaryValue(key, data, size); });
}

unsigned long RegistryProfile::get_binary_size(const ztk::string& section, const ztk::string& key)
{
    // A result of 0 stands for an unreadable value as well as an empty one. The suffix in 0ul
    // keeps the result unsigned long; a plain 0 would make it int.
    return readOr([&] { return registry_key(hive, subkey(section), false).queryBinarySize(key); }, 0ul);
}

void RegistryProfile::read_binary(const ztk::string& section, const ztk::string& key, void* data, unsigned long size)
{
    ignoringFailure([&] { registry_key(hive, subkey(section), false).queryBinaryValue(key, data, size); });
}

} // namespace App
} // namespace Mfc
} // namespace Zfw

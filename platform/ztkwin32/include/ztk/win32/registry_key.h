#pragma once

#include <windows.h>

#include "ztk/exception.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"
#include "ztk/win32/ztkwin32_export.h"

namespace ztk {
namespace win32 {

// An open registry key, closed by the destructor. Texts are 8-bit (the ANSI code page); an
// empty value name stands for the key's default value. Every failure throws registry_error.
class ZTKWIN32_API registry_key : public object {
public:
    // The message names the operation, the key or value and the system's text; the type is the
    // Win32 error code.
    class ZTKWIN32_API registry_error : public exception {
    public:
        registry_error(unsigned long error_code, const string& message);
    };

    // path: one or more components separated by '\'; empty opens the hive (or parent) itself.
    // Without create a missing key throws; with create every missing component is made.
    registry_key(HKEY hive, const string& path, bool create);
    registry_key(const registry_key& parent, const string& path, bool create);
    ~registry_key() override;

    // REG_SZ or REG_EXPAND_SZ (not expanded); any other type throws.
    string queryStringValue(const string& name) const;
    // REG_DWORD; any other type throws.
    unsigned long queryIntValue(const string& name) const;
    // The size in bytes of a value of any type.
    unsigned long queryBinarySize(const string& name) const;
    // Copies at most size bytes of the value into buffer and returns how many it copied; on
    // failure buffer is left as it was.
    unsigned long queryBinaryValue(const string& name, void* buffer, unsigned long size) const;

    void setStringValue(const string& name, const string& text);
    void setIntValue(const string& name, unsigned long value);
    void setBinaryValue(const string& name, const void* data, unsigned long size);

    // Deletes the subkey name with everything below it; an empty name is refused (it would
    // empty this key itself).
    void deleteKeyRecursive(const string& name);
    // Deletes the value name (empty: the default value); a missing value throws.
    void deleteValue(const string& name);
    // Deletes the subkey name when it holds no value and no subkey and answers true; a subkey
    // with content is kept and answers false. A missing subkey throws.
    bool deleteKeyIfEmpty(const string& name);

    HKEY get_handle() const { return m_key; }
    const string& get_path() const { return m_path; }

private:
    void open(HKEY base, const string& path, bool create);
    void query(const string& name, DWORD* type, void* buffer, DWORD* size) const;

    HKEY m_key;
    string m_path;
};

} // namespace win32
} // namespace ztk

#pragma once

#include <windows.h>

#include "Zfw/Mfc/App/ZfwMfcWndAppExport.h"
#include "ztk/iprofile.h"

namespace Zfw {
namespace Mfc {
namespace App {

// Settings kept in the registry: a section is the subkey basePath\section, a key a named value.
// Booleans are the strings "true" and "false", integers DWORD values. Nothing fails: a read that
// cannot be served gives its default, a write that cannot be made does nothing. Every operation
// opens and closes its own key, so threads may share one profile.
class ZFWMFCWNDAPP_API RegistryProfile : public ztk::iprofile {
public:
    // basePath is root + "\\" + name, below hive.
    RegistryProfile(const ztk::string& name, const ztk::string& root, HKEY hive);
    ~RegistryProfile() override;

    ztk::string read_string(const ztk::string& section, const ztk::string& key,
                            const ztk::string& default_value) override;
    long read_int(const ztk::string& section, const ztk::string& key, long default_value) override;
    bool read_bool(const ztk::string& section, const ztk::string& key, bool default_value) override;
    void write_string(const ztk::string& section, const ztk::string& key, const ztk::string& value) override;
    void write_int(const ztk::string& section, const ztk::string& key, long value) override;
    void write_bool(const ztk::string& section, const ztk::string& key, bool value) override;
    void read_multiple(const ztk::string& section, const ztk::string& key, char separator,
                       const ztk::string& prefix, index_list& values) override;
    ztk::string read_by_index_string(const ztk::string& section, const ztk::string& key, long index) override;
    long read_by_index_int(const ztk::string& section, const ztk::string& key, long index) override;
    void write_by_index_string(const ztk::string& section, const ztk::string& key, long index,
                               const ztk::string& value) override;
    void write_binary(const ztk::string& section, const ztk::string& key, const void* data,
                      unsigned long size) override;
    unsigned long get_binary_size(const ztk::string& section, const ztk::string& key) override;
    void read_binary(const ztk::string& section, const ztk::string& key, void* data, unsigned long size) override;

    const ztk::string& getBasePath() const { return basePath; }

private:
    ztk::string subkey(const ztk::string& section) const;

    ztk::string basePath;
    HKEY hive;
};

} // namespace App
} // namespace Mfc
} // namespace Zfw

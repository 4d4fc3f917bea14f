#pragma once

#include "ztk/file.h"
#include "ztk/iprofile.h"
#include "ztk/ztk_export.h"

namespace ztk {

// A profile in an INI file, read and written through the Windows private-profile functions; no
// handle stays open. Booleans are stored as "true" and "false"; errors are never reported
// (missing values give the defaults, failed writes are lost).
class ZTK_API ini_file : public iprofile, public file_obj {
public:
    explicit ini_file(const string& file_path);
    ~ini_file() override;

    string read_string(const string& section, const string& key, const string& default_value) override;
    long read_int(const string& section, const string& key, long default_value) override;
    bool read_bool(const string& section, const string& key, bool default_value) override;
    void write_string(const string& section, const string& key, const string& value) override;
    void write_int(const string& section, const string& key, long value) override;
    void write_bool(const string& section, const string& key, bool value) override;
    void read_multiple(const string& section, const string& key, char separator, const string& prefix,
                       index_list& values) override;
    string read_by_index_string(const string& section, const string& key, long index) override;
    long read_by_index_int(const string& section, const string& key, long index) override;
    void write_by_index_string(const string& section, const string& key, long index, const string& value) override;
    void write_binary(const string& section, const string& key, const void* data, unsigned long size) override;
    unsigned long get_binary_size(const string& section, const string& key) override;
    // Fills data only when the stored block has exactly size bytes and a valid checksum.
    void read_binary(const string& section, const string& key, void* data, unsigned long size) override;

private:
    string read_text(const string& section, const string& key, const string& default_value,
                     unsigned long buffer_size) const;
    unsigned long stored_block_size(const string& section, const string& key) const;
};

} // namespace ztk

/*
 * Offers one branch of a settings store through the same iprofile interface as the whole store, so
 * callers need not know that a base is involved. The object pairs a target profile with a base
 * text, and formPath is the overridable step that maps a caller's section to the target's.
 */
#pragma once

#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"
#include "ztk/ztk_export.h"

namespace ztk {

// A view of another profile whose sections all lie under a base path ("base\section").
class ZTK_API sub_profile : public iprofile {
public:
    sub_profile(auto_ptr<iprofile> target, const string& base);
    ~sub_profile() override;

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
    void read_binary(const string& section, const string& key, void* data, unsigned long size) override;

protected:
    // Works on the section alone; keys play no part in the mapping. An override cannot read the
    // private m_base, so it must call this version or keep its own copy.
    virtual string formPath(const string& section);

private:
    // Held by interface type, so views can nest: base "b" over a view with base "a" turns section
    // "s" into "a\b\s".
    auto_ptr<iprofile> m_target;
    string m_base;
};

} // namespace ztk

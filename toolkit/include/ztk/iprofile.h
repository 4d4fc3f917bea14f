#pragma once

#include <list>
#include <utility>

#include "ztk/ref_obj.h"
#include "ztk/string.h"
#include "ztk/ztk_export.h"

namespace ztk {

// Settings storage addressed by section and key. An indexed key is the key followed by the
// index in decimal ("File" and 3 give "File3"); each implementation chooses how it stores
// booleans.
class ZTK_API iprofile : public virtual ref_obj {
public:
    typedef std::list<std::pair<long, string>> index_list;

    ~iprofile() override;

    virtual string read_string(const string& section, const string& key, const string& default_value) = 0;
    virtual long read_int(const string& section, const string& key, long default_value) = 0;
    virtual bool read_bool(const string& section, const string& key, bool default_value) = 0;
    virtual void write_string(const string& section, const string& key, const string& value) = 0;
    virtual void write_int(const string& section, const string& key, long value) = 0;
    virtual void write_bool(const string& section, const string& key, bool value) = 0;
    // The key holds a list of indices; each index names the item key prefix + index.
    virtual void read_multiple(const string& section, const string& key, char separator, const string& prefix,
                               index_list& values) = 0;
    virtual string read_by_index_string(const string& section, const string& key, long index) = 0;
    virtual long read_by_index_int(const string& section, const string& key, long index) = 0;
    virtual void write_by_index_string(const string& section, const string& key, long index,
                                       const string& value) = 0;
    virtual void write_binary(const string& section, const string& key, const void* data, unsigned long size) = 0;
    virtual unsigned long get_binary_size(const string& section, const string& key) = 0;
    virtual void read_binary(const string& section, const string& key, void* data, unsigned long size) = 0;

    static string indexed_key(const string& key, long index);

protected:
    // read_multiple over this profile's own read_string: the list is cut at the first empty
    // piece, and each index names one item read with the empty default.
    void read_index_list(const string& section, const string& key, char separator, const string& prefix,
                         index_list& values);
};

} // namespace ztk

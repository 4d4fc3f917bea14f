#pragma once

#include <vector>

#include "ztk/auto_buffer.h"
#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"
#include "ztk/ztk_export.h"

namespace ztk {

// A write-back cache in front of another profile. Each key keeps the kind (string, integer or
// binary) of the operation that first brought it in; reads of another kind give empty values and
// writes of another kind are ignored. Booleans are stored as the integers 1 and 0. Changed values
// reach the target on commit and when the cache is destroyed. Not locked: one thread at a time.
class ZTK_API cached_profile : public iprofile {
public:
    class cached_value;
    class cached_key;

    explicit cached_profile(auto_ptr<iprofile> target);
    ~cached_profile() override;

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
    // Copies at most the stored number of bytes; callers ask get_binary_size first.
    void read_binary(const string& section, const string& key, void* data, unsigned long size) override;

    // Writes every changed value to the target, sections and keys in name order.
    virtual void commit();

    // One cached value; the kinds override the slots that apply to them.
    class ZTK_API cached_value : public ref_obj {
    public:
        explicit cached_value(const string& key_name);
        ~cached_value() override;

        virtual void write(const auto_ptr<iprofile>& target, const string& section);
        virtual string get_string() const;
        virtual long get_int() const;
        virtual void get_binary(void* destination, unsigned long size) const;
        virtual unsigned long get_binary_size() const;
        virtual void set_string(const string& value);
        virtual void set_int(long value);
        virtual void set_binary(const void* data, unsigned long size);

        const string& key_name() const { return m_key_name; }
        bool changed() const { return m_changed; }

    protected:
        string m_key_name;
        bool m_changed;
    };

    class ZTK_API string_cached_value : public cached_value {
    public:
        string_cached_value(const string& key_name, const string& value, bool changed);
        void write(const auto_ptr<iprofile>& target, const string& section) override;
        string get_string() const override;
        void set_string(const string& value) override;

    private:
        string m_value;
    };

    class ZTK_API int_cached_value : public cached_value {
    public:
        int_cached_value(const string& key_name, long value, bool changed);
        void write(const auto_ptr<iprofile>& target, const string& section) override;
        long get_int() const override;
        void set_int(long value) override;

    private:
        long m_value;
    };

    class ZTK_API binary_cached_value : public cached_value {
    public:
        binary_cached_value(const string& key_name, const void* data, unsigned long size, bool changed);
        // Written once: the value is clean again afterwards.
        void write(const auto_ptr<iprofile>& target, const string& section) override;
        void get_binary(void* destination, unsigned long size) const override;
        unsigned long get_binary_size() const override;
        void set_binary(const void* data, unsigned long size) override;

    private:
        auto_ptr<auto_buffer<unsigned char>> m_data;
        unsigned long m_size;
    };

    // The cached values of one section, sorted by key name in byte order. The last reference
    // writes the changed values to the target.
    class ZTK_API cached_key : public ref_obj {
    public:
        cached_key(const string& section_name, auto_ptr<iprofile> target);
        ~cached_key() override;

        virtual void write();

        const string& section_name() const { return m_section_name; }
        auto_ptr<iprofile> target() const { return m_target; }
        // Null when the key is not cached.
        cached_value* find(const string& key_name) const;
        cached_value* add(auto_ptr<cached_value> value);

    private:
        string m_section_name;
        auto_ptr<iprofile> m_target;
        std::vector<auto_ptr<cached_value>> m_values;
    };

private:
    cached_key& section(const string& section_name);
    // The cached binary value of the key, read from the target when it is not cached yet.
    cached_value& binary_value(const string& section_name, const string& key);

    auto_ptr<iprofile> m_target;
    std::vector<auto_ptr<cached_key>> m_sections;
};

} // namespace ztk

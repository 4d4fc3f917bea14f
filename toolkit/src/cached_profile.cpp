/*
 * Puts a write-back cache in front of another profile, the target. A lookup goes to the section,
 * created on first use, then to the value by key. A read that finds nothing asks the target and
 * keeps the answer as unchanged, while a write changes the cached value and marks it. Changed
 * values reach the target on commit or when their section is destroyed. The first access to a key
 * fixes the kind of value cached for it, so callers need to keep to one type per key.
 */
#include "ztk/cached_profile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ztk {

namespace {

// This and the overload below give the list templates one way to ask for a name, so sections and
// values share the same search and insert code.
const string& entry_name(const cached_profile::cached_key& entry)
{
    return entry.section_name();
}

const string& entry_name(const cached_profile::cached_value& entry)
{
    return entry.key_name();
}

// Both lists stay sorted by name in byte order; a new entry goes in at its lower bound.
template <class T>
typename std::vector<auto_ptr<T>>::const_iterator lower_bound_by_name(const std::vector<auto_ptr<T>>& entries,
                                                                      const string& name)
{
    return std::lower_bound(entries.begin(), entries.end(), name,
                            [](const auto_ptr<T>& entry, const string& wanted) { return entry_name(*entry) < wanted; });
}

template <class T>
T* find_by_name(const std::vector<auto_ptr<T>>& entries, const string& name)
{
    const auto position = lower_bound_by_name(entries, name);
    // lower_bound yields the first name not below the wanted one: with "a" and "c" in the list, a
    // search for "b" lands on "c". The equality test tells a hit from a gap.
    return position != entries.end() && entry_name(**position) == name ? position->get() : nullptr;
}

// Does not look for an existing entry, so callers search first to avoid duplicates. The returned
// pointer outlasts later inserts, since the vector moves its smart pointers and not the entries.
template <class T>
T* insert_by_name(std::vector<auto_ptr<T>>& entries, auto_ptr<T> entry)
{
    const auto position = lower_bound_by_name(entries, entry_name(*entry));
    return entries.insert(entries.begin() + (position - entries.begin()), entry)->get();
}

} // namespace

// Values

cached_profile::cached_value::cached_value(const string& key_name) : m_key_name(key_name), m_changed(false) {}

cached_profile::cached_value::~cached_value() = default;

// The base class answers for the types a derived value does not hold: an empty string, 0, no bytes
// copied, and setters that change nothing.
void cached_profile::cached_value::write(const auto_ptr<iprofile>&, const string&) {}

string cached_profile::cached_value::get_string() const
{
    return string();
}

long cached_profile::cached_value::get_int() const
{
    return 0;
}

void cached_profile::cached_value::get_binary(void*, unsigned long) const {}

unsigned long cached_profile::cached_value::get_binary_size() const
{
    return 0;
}

void cached_profile::cached_value::set_string(const string&) {}

void cached_profile::cached_value::set_int(long) {}

void cached_profile::cached_value::set_binary(const void*, unsigned long) {}

cached_profile::string_cached_value::string_cached_value(const string& key_name, const string& value, bool changed)
    : cached_value(key_name), m_value(value)
{
    // The base constructor starts with false; a value read from the target keeps that, a newly
    // written one passes true.
    m_changed = changed;
}

void cached_profile::string_cached_value::write(const auto_ptr<iprofile>& target, const string& section)
{
    // An unchanged value came from the target and need not go back.
    if (m_changed)
        target->write_string(section, m_key_name, m_value);
}

string cached_profile::string_cached_value::get_string() const
{
    return m_value;
}

void cached_profile::string_cached_value::set_string(const string& value)
{
    m_value = value;
    m_changed = true;
}

cached_profile::int_cached_value::int_cached_value(const string& key_name, long value, bool changed)
    : cached_value(key_name), m_value(value)
{
    m_changed = changed;
}

void cached_profile::int_cached_value::write(const auto_ptr<iprofile>& target, const string& section)
{
    if (m_changed)
        target->write_int(section, m_key_name, m_value);
}

long cached_profile::int_cached_value::get_int() const
{
    return m_value;
}

void cached_profile::int_cached_value::set_int(long value)
{
    m_value = value;
    m_changed = true;
}

cached_profile::binary_cached_value::binary_cached_value(const string& key_name, const void* data,
                                                         unsigned long size, bool changed)
    : cached_value(key_name), m_size(0)
{
    set_binary(data, size);
    // Must follow set_binary, which marks the value as changed; otherwise a block just read from
    // the target would be written back.
    m_changed = changed;
}

void cached_profile::binary_cached_value::write(const auto_ptr<iprofile>& target, const string& section)
{
    if (!m_changed)
        return;
    target->write_binary(section, m_key_name, m_data->get(), m_size);
    // Not reached when write_binary throws, so a failed write leaves the value marked for another
    // try.
    m_changed = false;
}

void cached_profile::binary_cached_value::get_binary(void* destination, unsigned long size) const
{
    // Copies the smaller of the two sizes: with 4 bytes stored and room for 10, the last 6 bytes
    // of the destination stay as they were.
    std::memcpy(destination, m_data->get(), std::min(size, m_size));
}

unsigned long cached_profile::binary_cached_value::get_binary_size() const
{
    return m_size;
}

void cached_profile::binary_cached_value::set_binary(const void* data, unsigned long size)
{
    // The new block is filled before the old one is let go, so a failed allocation keeps the old
    // value and data may even point into the present block.
    auto_ptr<auto_buffer<unsigned char>> copy(new auto_buffer<unsigned char>(size));
    if (size)
        std::memcpy(copy->get(), data, size);
    m_data = copy;
    m_size = size;
    m_changed = true;
}

// Sections

cached_profile::cached_key::cached_key(const string& section_name, auto_ptr<iprofile> target)
    : m_section_name(section_name), m_target(target)
{
}

cached_profile::cached_key::~cached_key()
{
    // A destructor cannot report a failing target: the values not yet written are lost.
    try {
        write();
    } catch (...) {
    }
}

void cached_profile::cached_key::write()
{
    for (const auto& value : m_values)
        value->write(m_target, m_section_name);
}

cached_profile::cached_value* cached_profile::cached_key::find(const string& key_name) const
{
    return find_by_name(m_values, key_name);
}

cached_profile::cached_value* cached_profile::cached_key::add(auto_ptr<cached_value> value)
{
    return insert_by_name(m_values, value);
}

// The cache

cached_profile::cached_profile(auto_ptr<iprofile> target) : m_target(target) {}

cached_profile::~cached_profile()
{
    // Dropping the sections writes out their changed values through ~cached_key, so this comes
    // before the target is let go. Failures there are swallowed; a caller who must learn of them
    // calls commit first.
    m_sections.clear();
    m_target.reset();
}

// An entry is made even for a mere read, without asking the target. The reference survives later
// inserts because the list holds pointers to the sections.
cached_profile::cached_key& cached_profile::section(const string& section_name)
{
    if (cached_key* entry = find_by_name(m_sections, section_name))
        return *entry;
    return *insert_by_name(m_sections, auto_ptr<cached_key>(new cached_key(section_name, m_target)));
}

string cached_profile::read_string(const string& section_name, const string& key, const string& default_value)
{
    cached_key& entry = section(section_name);
    if (const cached_value* value = entry.find(key))
        return value->get_string();
    // The target's answer is cached even when it is the default, so a later read with another
    // default still gets the first one.
    const string text = m_target->read_string(section_name, key, default_value);
    entry.add(new string_cached_value(key, text, false));
    return text;
}

long cached_profile::read_int(const string& section_name, const string& key, long default_value)
{
    cached_key& entry = section(section_name);
    if (const cached_value* value = entry.find(key))
        return value->get_int();
    const long number = m_target->read_int(section_name, key, default_value);
    entry.add(new int_cached_value(key, number, false));
    return number;
}

bool cached_profile::read_bool(const string& section_name, const string& key, bool default_value)
{
    // Booleans share the integer entries: true is stored as 1, and any nonzero number reads as
    // true.
    return read_int(section_name, key, default_value ? 1 : 0) != 0;
}

void cached_profile::write_string(const string& section_name, const string& key, const string& value)
{
    cached_key& entry = section(section_name);
    if (cached_value* cached = entry.find(key))
        cached->set_string(value);
    else
        entry.add(new string_cached_value(key, value, true));
}

void cached_profile::write_int(const string& section_name, const string& key, long value)
{
    cached_key& entry = section(section_name);
    if (cached_value* cached = entry.find(key))
        cached->set_int(value);
    else
        entry.add(new int_cached_value(key, value, true));
}

void cached_profile::write_bool(const string& section_name, const string& key, bool value)
{
    write_int(section_name, key, value ? 1 : 0);
}

void cached_profile::read_multiple(const string& section_name, const string& key, char separator,
                                   const string& prefix, index_list& values)
{
    read_index_list(section_name, key, separator, prefix, values);
}

string cached_profile::read_by_index_string(const string& section_name, const string& key, long index)
{
    return read_string(section_name, indexed_key(key, index), string());
}

long cached_profile::read_by_index_int(const string& section_name, const string& key, long index)
{
    // Goes through the string entry, the same one write_by_index_string fills. atoi takes the
    // leading number, so "12x" gives 12 and an empty text 0.
    return std::atoi(read_by_index_string(section_name, key, index).c_str());
}

void cached_profile::write_by_index_string(const string& section_name, const string& key, long index,
                                           const string& value)
{
    write_string(section_name, indexed_key(key, index), value);
}

void cached_profile::write_binary(const string& section_name, const string& key, const void* data,
                                  unsigned long size)
{
    cached_key& entry = section(section_name);
    if (cached_value* cached = entry.find(key))
        cached->set_binary(data, size);
    else
        entry.add(new binary_cached_value(key, data, size, true));
}

// Serves both the size and the data request, so asking for the size and then reading the bytes
// loads the block from the target just once.
cached_profile::cached_value& cached_profile::binary_value(const string& section_name, const string& key)
{
    cached_key& entry = section(section_name);
    if (cached_value* cached = entry.find(key))
        return *cached;
    // The size comes first because the block to read into must be allocated to fit; the cached
    // value then takes its own copy.
    const unsigned long size = m_target->get_binary_size(section_name, key);
    auto_ptr<auto_buffer<unsigned char>> block(new auto_buffer<unsigned char>(size));
    m_target->read_binary(section_name, key, block->get(), size);
    return *entry.add(new binary_cached_value(key, block->get(), size, false));
}

unsigned long cached_profile::get_binary_size(const string& section_name, const string& key)
{
    return binary_value(section_name, key).get_binary_size();
}

void cached_profile::read_binary(const string& section_name, const string& key, void* data, unsigned long size)
{
    binary_value(section_name, key).get_binary(data, size);
}

// Unlike the section destructor, lets an exception from the target through; the values and
// sections after the failing one are then not written by this call.
void cached_profile::commit()
{
    for (const auto& entry : m_sections)
        entry->write();
}

} // namespace ztk

/*
 * Presents one branch of a larger profile as if it were a profile of its own. Each read, write and
 * size call puts the base path in front of the section name through formPath and hands the call on
 * to m_target, with key, value and default unchanged. Nothing is cached or checked here, so
 * results and failures are those of the target. The only state is the target and the base, both
 * set by the constructor.
 */
#include "ztk/sub_profile.h"

namespace ztk {

// The target has to be set, since every later call goes straight through it.
sub_profile::sub_profile(auto_ptr<iprofile> target, const string& base) : m_target(target), m_base(base) {}

sub_profile::~sub_profile() = default;

// Joins base and section with one backslash: base "App" and section "Window" give "App\Window".
// The separator is added even when a part is empty, so an empty section gives "App\". A new method
// that takes a section must call this too, or it would work outside the branch.
string sub_profile::formPath(const string& section)
{
    return m_base + '\\' + section;
}

string sub_profile::read_string(const string& section, const string& key, const string& default_value)
{
    return m_target->read_string(formPath(section), key, default_value);
}

long sub_profile::read_int(const string& section, const string& key, long default_value)
{
    return m_target->read_int(formPath(section), key, default_value);
}

bool sub_profile::read_bool(const string& section, const string& key, bool default_value)
{
    return m_target->read_bool(formPath(section), key, default_value);
}

void sub_profile::write_string(const string& section, const string& key, const string& value)
{
    m_target->write_string(formPath(section), key, value);
}

void sub_profile::write_int(const string& section, const string& key, long value)
{
    m_target->write_int(formPath(section), key, value);
}

void sub_profile::write_bool(const string& section, const string& key, bool value)
{
    m_target->write_bool(formPath(section), key, value);
}

void sub_profile::read_multiple(const string& section, const string& key, char separator, const string& prefix,
                                index_list& values)
{
    m_target->read_multiple(formPath(section), key, separator, prefix, values);
}

string sub_profile::read_by_index_string(const string& section, const string& key, long index)
{
    return m_target->read_by_index_string(formPath(section), key, index);
}

long sub_profile::read_by_index_int(const string& section, const string& key, long index)
{
    return m_target->read_by_index_int(formPath(section), key, index);
}

void sub_profile::write_by_index_string(const string& section, const string& key, long index, const string& value)
{
    m_target->write_by_index_string(formPath(section), key, index, value);
}

void sub_profile::write_binary(const string& section, const string& key, const void* data, unsigned long size)
{
    m_target->write_binary(formPath(section), key, data, size);
}

unsigned long sub_profile::get_binary_size(const string& section, const string& key)
{
    return m_target->get_binary_size(formPath(section), key);
}

void sub_profile::read_binary(const string& section, const string& key, void* data, unsigned long size)
{
    m_target->read_binary(formPath(section), key, data, size);
}

} // namespace ztk

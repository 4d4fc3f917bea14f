/*
 * Formats messages, counts them by type and hands them to output hooks, which do nothing here. The
 * plain entry points funnel into write_url_v and the grouped ones into write_grouped_url_v.
 * Grouped messages also carry a repeat count per group name, which limits how often a group is
 * output.
 */
#include "ztk/logger.h"

namespace ztk {

logger::~logger() = default;

void logger::count(log_type type)
{
    switch (type) {
    case info: ++m_info_counter; break;
    case error: ++m_error_counter; break;
    case warning: ++m_warning_counter; break;
    default: break;
    }
}

void logger::write(log_type type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The argument list must be ended on both paths, so anything thrown by formatting or output is
    // caught just to reach va_end.
    try {
        write_url_v(type, nullptr, format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void logger::write_v(log_type type, const char* format, va_list args)
{
    write_url_v(type, nullptr, format, args);
}

void logger::write_url(log_type type, const char* url, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    try {
        write_url_v(type, url, format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void logger::write_url_v(log_type type, const char* url, const char* format, va_list args)
{
    // Leaves before formatting, so a discarded message is not counted.
    if (type == discard)
        return;
    string text;
    text.format_v(format, args);
    // Counted before output, so the message stays in the totals even if the hook throws.
    count(type);
    output_buffer(type, text, string(url));
}

void logger::write_grouped(log_type type, const char* group, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    try {
        write_grouped_url_v(type, nullptr, group, format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void logger::write_grouped_v(log_type type, const char* group, const char* format, va_list args)
{
    write_grouped_url_v(type, nullptr, group, format, args);
}

void logger::write_grouped_url(log_type type, const char* url, const char* group, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    try {
        write_grouped_url_v(type, url, group, format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void logger::write_grouped_url_v(log_type type, const char* url, const char* group, const char* format,
                                 va_list args)
{
    const string group_name(group);
    // The repeat count includes the current message. With a limit of 2, the first and second
    // messages of a group are output and the third is suppressed.
    const unsigned long repeats = ++m_groups[group_name];
    const bool suppressed = repeats > m_group_limitation;

    string text;
    text.format_v(format, args);
    // Suppressed messages are counted too, so the totals can exceed the number of messages output.
    count(type);
    if (type != discard && !suppressed)
        output_buffer_grouped(type, group_name, text, string(url));
}

void logger::clean()
{
    m_info_counter = 0;
    m_warning_counter = 0;
    m_error_counter = 0;
    // Forgetting the groups lets suppressed ones be output again.
    m_groups.clear();
}

void logger::output_buffer(log_type, const string&, const string&) {}

void logger::output_buffer_grouped(log_type, const string&, const string&, const string&) {}

} // namespace ztk

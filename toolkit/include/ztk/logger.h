#pragma once

#include <cstdarg>
#include <map>

#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace ztk {

// Counting log sink. Subclasses decide where text goes by overriding the two outputs.
// Takes no lock: a logger shared between threads must be serialised by its user or subclass.
class ZTK_API logger : public ref_obj {
public:
    enum log_type {
        info = 0,
        error = 1,
        warning = 2,
        message = 3,  // output without a counter
        discard = 4,  // neither counted nor output
    };

    logger() = default;
    ~logger() override;

    void write(log_type type, const char* format, ...);
    void write_v(log_type type, const char* format, va_list args);
    void write_url(log_type type, const char* url, const char* format, ...);
    void write_url_v(log_type type, const char* url, const char* format, va_list args);

    // Grouped writes reach the output only for the first group-limitation messages of a group;
    // later ones are still counted.
    void write_grouped(log_type type, const char* group, const char* format, ...);
    void write_grouped_v(log_type type, const char* group, const char* format, va_list args);
    void write_grouped_url(log_type type, const char* url, const char* group, const char* format, ...);
    void write_grouped_url_v(log_type type, const char* url, const char* group, const char* format, va_list args);

    void set_group_limitation(unsigned long limit) { m_group_limitation = limit; }
    virtual void clean();

    unsigned long get_info_counter() const { return m_info_counter; }
    unsigned long get_warning_counter() const { return m_warning_counter; }
    unsigned long get_error_counter() const { return m_error_counter; }

protected:
    virtual void output_buffer(log_type type, const string& text, const string& url);
    virtual void output_buffer_grouped(log_type type, const string& group, const string& text, const string& url);

private:
    void count(log_type type);

    unsigned long m_info_counter = 0;
    unsigned long m_warning_counter = 0;
    unsigned long m_error_counter = 0;
    unsigned long m_group_limitation = 64;
    std::map<string, unsigned long> m_groups;
};

} // namespace ztk

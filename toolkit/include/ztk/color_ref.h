#pragma once

#include "ztk/ztk_export.h"

namespace ztk {

// An RGB colour in the Windows layout: red in the low byte, then green, blue and a reserved byte.
class ZTK_API color_ref {
public:
    color_ref() = default;
    color_ref(unsigned char red, unsigned char green, unsigned char blue, unsigned char reserved = 0);
    color_ref(unsigned long value) : m_value(value) {}
    color_ref& operator=(unsigned long value);

    unsigned char get_red() const { return channel(0); }
    unsigned char get_green() const { return channel(8); }
    unsigned char get_blue() const { return channel(16); }
    unsigned char get_reserved() const { return channel(24); }
    void set_red(unsigned char value) { set_channel(0, value); }
    void set_green(unsigned char value) { set_channel(8, value); }
    void set_blue(unsigned char value) { set_channel(16, value); }
    void set_reserved(unsigned char value) { set_channel(24, value); }

    unsigned long get_value() const { return m_value; }
    operator unsigned long() const { return m_value; }

    // Tolerance 0: the same 32-bit value. Otherwise each of red, green and blue may differ
    // by at most tolerance percent of 255; the reserved byte is ignored.
    bool compare(const color_ref& other, long tolerance) const;
    bool compare(unsigned long other, long tolerance) const { return compare(color_ref(other), tolerance); }
    double get_distance(const color_ref& other) const;
    unsigned long get_brightness() const;

private:
    unsigned char channel(int shift) const { return static_cast<unsigned char>(m_value >> shift); }
    void set_channel(int shift, unsigned char value);

    unsigned long m_value = 0xFFFFFFFFul;
};

} // namespace ztk

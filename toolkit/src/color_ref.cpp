/*
 * Packs a colour into one value with red in the lowest byte, then green, blue and a reserved byte,
 * and measures how far two colours lie apart.
 */
#include "ztk/color_ref.h"

#include <cmath>
#include <cstdlib>

namespace ztk {

namespace {

float squared_difference(unsigned char a, unsigned char b)
{
    const float d = static_cast<float>(a) - static_cast<float>(b);
    return d * d;
}

} // namespace

// The reserved byte is widened first, since shifting it as an int could run into the sign bit. Red
// 0x11, green 0x22 and blue 0x33 give 0x332211.
color_ref::color_ref(unsigned char red, unsigned char green, unsigned char blue, unsigned char reserved)
    : m_value(red | (green << 8) | (blue << 16) | (static_cast<unsigned long>(reserved) << 24))
{
}

color_ref& color_ref::operator=(unsigned long value)
{
    m_value = value;
    return *this;
}

void color_ref::set_channel(int shift, unsigned char value)
{
    m_value = (m_value & ~(0xFFul << shift)) | (static_cast<unsigned long>(value) << shift);
}

bool color_ref::compare(const color_ref& other, long tolerance) const
{
    // Zero asks for identical values, reserved byte included; other tolerances ignore that byte.
    if (tolerance == 0)
        return m_value == other.m_value;
    // Tolerance is a percentage of 255 per channel: at 2, a difference of 5 (1.96) passes and 6
    // (2.35) does not.
    const auto within = [tolerance](unsigned char a, unsigned char b) {
        return std::abs(a - b) * 100.0 / 255.0 <= tolerance;
    };
    return within(get_red(), other.get_red()) && within(get_green(), other.get_green()) &&
           within(get_blue(), other.get_blue());
}

double color_ref::get_distance(const color_ref& other) const
{
    return std::sqrt(squared_difference(get_red(), other.get_red()) +
                     squared_difference(get_green(), other.get_green()) +
                     squared_difference(get_blue(), other.get_blue()));
}

// The length of the colour as a vector, cut to a whole number: white gives 441, not 255.
unsigned long color_ref::get_brightness() const
{
    const float sum = squared_difference(get_red(), 0) + squared_difference(get_green(), 0) +
                      squared_difference(get_blue(), 0);
    return static_cast<unsigned long>(std::sqrt(sum));
}

} // namespace ztk

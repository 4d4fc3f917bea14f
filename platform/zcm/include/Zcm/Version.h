/*
 * Packs four version bytes into one 32-bit value and takes them apart again; a default version is
 * 0.0.0.0.
 */
#pragma once

namespace Zcm {

// A component version of four bytes, packed as major<<24 | minor<<16 | release<<8 | build.
class Version {
public:
    Version() = default;
    Version(unsigned char major, unsigned char minor, unsigned char release, unsigned char build)
        : m_value(static_cast<unsigned long>(major) << 24 | static_cast<unsigned long>(minor) << 16 |
                  static_cast<unsigned long>(release) << 8 | build)
    {
    }
    explicit Version(unsigned long packed) : m_value(packed & 0xFFFFFFFFul) {}

    unsigned char getMajor() const { return static_cast<unsigned char>(m_value >> 24); }
    // The cast drops the higher bytes: 0x01020304 >> 16 is 0x0102, which leaves 2.
    unsigned char getMinor() const { return static_cast<unsigned char>(m_value >> 16); }
    unsigned char getRelease() const { return static_cast<unsigned char>(m_value >> 8); }
    unsigned char getBuild() const { return static_cast<unsigned char>(m_value); }
    unsigned long getValue() const { return m_value; }

    bool operator==(const Version& other) const { return m_value == other.m_value; }
    bool operator!=(const Version& other) const { return m_value != other.m_value; }

private:
    unsigned long m_value = 0;
};

} // namespace Zcm

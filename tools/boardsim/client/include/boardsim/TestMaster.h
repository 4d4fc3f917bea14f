// For tests of the simulated bus: an untimed I2C master (the bus decodes edges, so it needs no
// delays) over whatever drives and reads the lines.
#pragma once

#include <cstdint>
#include <functional>

namespace boardsim {

class TestMaster {
public:
    // Drives both lines: true releases a line, false pulls it low.
    using Drive = std::function<void(bool sdaReleased, bool sclReleased)>;
    using Sense = std::function<bool()>;

    TestMaster(Drive drive, Sense sda, Sense scl) : m_drive(std::move(drive)), m_sda(std::move(sda)), m_scl(std::move(scl)) {}

    // Also a repeated start: SDA is released while SCL is still low.
    void start()
    {
        set(true, false);
        set(true, true);
        set(false, true);
        set(false, false);
    }
    void stop()
    {
        set(false, false);
        set(false, true);
        set(true, true);
    }
    // True when the slave acknowledged.
    bool write(uint8_t value)
    {
        for (int bit = 7; bit >= 0; --bit)
            clock((value >> bit) & 1);
        return !clock(true);
    }
    uint8_t read(bool acknowledge)
    {
        unsigned value = 0;
        for (int bit = 0; bit < 8; ++bit)
            value = (value << 1) | (clock(true) ? 1u : 0u);
        clock(!acknowledge);
        return static_cast<uint8_t>(value);
    }

private:
    // One clock pulse with SDA set as given; returns SDA sampled while SCL is high, after any
    // stretch has ended.
    bool clock(bool sdaReleased)
    {
        set(sdaReleased, false);
        set(sdaReleased, true);
        while (!m_scl()) {
        }
        const bool sampled = m_sda();
        set(sdaReleased, false);
        return sampled;
    }
    void set(bool sdaReleased, bool sclReleased) { m_drive(sdaReleased, sclReleased); }

    Drive m_drive;
    Sense m_sda;
    Sense m_scl;
};

} // namespace boardsim

// The sink's I2C master on the board's bus: the transactions that I2C-over-AUX requests open,
// continue and end. It drives the lines edge by edge and waits for a stretched clock only up to
// a time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace boardsim {

class I2cBus;

class AuxI2cMaster {
public:
    enum class Outcome { Done, NotAcknowledged, TimedOut };

    explicit AuxI2cMaster(I2cBus& bus) : m_bus(bus) {}

    // Writes to, or reads from, the slave; a transaction to the same slave in the same
    // direction goes on, anything else begins with a (repeated) start. Unless `keepOpen`, a stop
    // ends it; a refusal or a time-out ends it too.
    Outcome write(uint8_t address7, const std::vector<uint8_t>& bytes, bool keepOpen);
    Outcome read(uint8_t address7, size_t count, bool keepOpen, std::vector<uint8_t>& bytes);

    void abandon();
    static constexpr std::chrono::milliseconds stretchLimit{100};

private:
    struct Open {
        uint8_t address7;
        bool read;
    };

    Outcome begin(uint8_t address7, bool read);
    void start();
    void stop();
    // One clock pulse with SDA as given; the level sampled, or nothing when SCL stays low.
    std::optional<bool> clock(bool sdaReleased);
    std::optional<bool> writeByte(uint8_t value);  // true when acknowledged
    std::optional<uint8_t> readByte(bool acknowledge);
    void drive(bool sdaReleased, bool sclReleased);

    I2cBus& m_bus;
    std::optional<Open> m_open;
};

} // namespace boardsim

// The simulated I2C bus: open-drain SDA and SCL driven by a master and by the slaves, decoded
// edge by edge into start and stop conditions, bytes and acknowledge bits. Clock stretching
// holds SCL low for a real time span. Not thread-safe: the Board's lock guards it.
#pragma once

#include "boardsim/I2cSlave.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace boardsim {

using Clock = std::chrono::steady_clock;

// Faults of one slave address.
struct SlaveFaults {
    bool nackAddress = false;
    int nackWrittenByte = -1;                 // 0-based index within a write transaction
    std::chrono::microseconds stretch{0};     // SCL held low before each byte the slave sends
};

// One addressed transaction as the bus saw it.
struct Transaction {
    enum class End { Open, Stop, RepeatedStart, NotAcknowledged };
    uint8_t address7;
    bool read;
    std::vector<uint8_t> bytes;
    End end = End::Open;
};

enum class Line { Sda, Scl };

class I2cBus {
public:
    void attach(uint8_t address7, std::shared_ptr<I2cSlave> slave);
    void detach(uint8_t address7);
    I2cSlave* slave(uint8_t address7) const;
    std::shared_ptr<I2cSlave> sharedSlave(uint8_t address7) const;
    SlaveFaults& faults(uint8_t address7) { return m_faults[address7]; }
    // Ends any stretch in progress at once.
    void releaseStretch();
    // A line held at a level whatever anyone drives; nullopt frees it.
    void setStuck(Line line, std::optional<bool> level);
    // Everything back to an idle bus without slaves, faults or log.
    void reset();

    // The master's drive: true releases the line, false pulls it low.
    void setMasterLines(bool sdaReleased, bool sclReleased);
    bool masterSdaReleased() const { return m_masterSda; }
    bool masterSclReleased() const { return m_masterScl; }
    // The levels on the wires now.
    bool sda();
    bool scl();

    std::vector<Transaction> takeLog();
    static std::string describe(const std::vector<Transaction>& log);

private:
    enum class State { Idle, Address, Writing, Reading, Ignoring };

    void update();
    bool effectiveSda() const;
    bool effectiveScl() const;
    void sclRose();
    void sclFell();
    void startCondition();
    void stopCondition();
    void endTransaction(Transaction::End end);
    void byteReceived();
    void loadByteToSend();
    bool stretchWanted() const;

    std::map<uint8_t, std::shared_ptr<I2cSlave>> m_slaves;
    std::map<uint8_t, SlaveFaults> m_faults;
    std::optional<bool> m_stuckSda;
    std::optional<bool> m_stuckScl;

    bool m_masterSda = true;
    bool m_masterScl = true;
    bool m_slaveSdaLow = false;
    Clock::time_point m_stretchUntil{};
    bool m_sda = true;   // levels as last decoded
    bool m_scl = true;

    State m_state = State::Idle;
    int m_clock = 0;
    bool m_pulseStarted = false;   // SCL has risen since the frame's last counted fall     // pulse within the byte frame: 0..7 data, 8 acknowledge
    unsigned m_shift = 0;
    bool m_acknowledge = false;
    bool m_stretchedThisByte = false;
    I2cSlave* m_selected = nullptr;
    uint8_t m_selectedAddress = 0;
    int m_writtenBytes = 0;
    uint8_t m_sending = 0;
    std::vector<Transaction> m_log;
};

} // namespace boardsim

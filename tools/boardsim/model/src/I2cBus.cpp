/*
 * Simulates an I2C bus at the level of its two lines. Each change of the master's drive, and each
 * look at a line, runs update(), which compares the lines with their last known levels and turns
 * edges into clock pulses, start and stop conditions. The pulses build up bytes that go to or come
 * from the selected slave, while a log records each transaction. No timer runs: the end of a clock
 * stretch is noticed at the next update(). Faults per address and stuck lines alter this
 * behaviour.
 */
#include "boardsim/I2cBus.h"

#include <cstdio>

namespace boardsim {

void I2cBus::attach(uint8_t address7, std::shared_ptr<I2cSlave> slave)
{
    m_slaves[address7] = std::move(slave);
}

void I2cBus::detach(uint8_t address7)
{
    // Faults set for the address go too, so a slave attached there later starts without them.
    m_slaves.erase(address7);
    m_faults.erase(address7);
}

I2cSlave* I2cBus::slave(uint8_t address7) const
{
    return sharedSlave(address7).get();
}

std::shared_ptr<I2cSlave> I2cBus::sharedSlave(uint8_t address7) const
{
    const auto found = m_slaves.find(address7);
    return found == m_slaves.end() ? nullptr : found->second;
}

void I2cBus::releaseStretch()
{
    // Dropping the deadline ends the stretch, and update() then decodes the SCL rise that was held
    // back.
    m_stretchUntil = Clock::time_point{};
    update();
}

void I2cBus::setStuck(Line line, std::optional<bool> level)
{
    (line == Line::Sda ? m_stuckSda : m_stuckScl) = level;
    update();
}

// Replaces the whole object, so slaves, faults, stuck lines and the log all go.
void I2cBus::reset()
{
    *this = I2cBus();
}

void I2cBus::setMasterLines(bool sdaReleased, bool sclReleased)
{
    // A stretch that ran out meanwhile is decoded first, then the master's new drive.
    update();
    // A stretch starts as the master lets go of SCL, and effectiveScl() then keeps the line low
    // until the deadline. The fault entry used below exists, since stretchWanted() has just found
    // it.
    if (sclReleased && !m_masterScl && stretchWanted()) {
        m_stretchUntil = Clock::now() + m_faults[m_selectedAddress].stretch;
        m_stretchedThisByte = true;
    }
    // SCL is applied before SDA. If the master lowers SCL and changes SDA in one call, the SDA
    // change falls in the low phase and counts as data, not as a start or stop.
    m_masterScl = sclReleased;
    update();
    m_masterSda = sdaReleased;
    update();
}

bool I2cBus::sda()
{
    update();
    return m_sda;
}

bool I2cBus::scl()
{
    update();
    return m_scl;
}

bool I2cBus::effectiveSda() const
{
    if (m_stuckSda)
        return *m_stuckSda;
    // Open-drain wiring: the line is high only if neither side pulls it low. A stuck level
    // overrides both.
    return m_masterSda && !m_slaveSdaLow;
}

bool I2cBus::effectiveScl() const
{
    if (m_stuckScl)
        return *m_stuckScl;
    return m_masterScl && Clock::now() >= m_stretchUntil;
}

bool I2cBus::stretchWanted() const
{
    // Only before a byte the slave sends: there the master must wait for SCL. Elsewhere its
    // release of SCL may start a repeated start, which does not wait.
    if (m_state != State::Reading || m_clock != 0 || m_stretchedThisByte)
        return false;
    const auto found = m_faults.find(m_selectedAddress);
    return found != m_faults.end() && found->second.stretch.count() > 0;
}

void I2cBus::update()
{
    // SCL first: a slave changes SDA only while SCL is low, so its own changes are never
    // taken for start or stop conditions.
    const bool scl = effectiveScl();
    if (scl != m_scl) {
        m_scl = scl;
        if (scl)
            sclRose();
        else
            sclFell();
    }
    const bool sda = effectiveSda();
    if (sda != m_sda) {
        m_sda = sda;
        if (m_scl) {
            if (sda)
                stopCondition();
            else
                startCondition();
        }
    }
}

void I2cBus::sclRose()
{
    // Marks a real pulse, so that the next fall may advance m_clock. m_clock is 0 to 7 for the
    // data bits and 8 for the acknowledge bit.
    m_pulseStarted = true;
    const bool level = effectiveSda();
    switch (m_state) {
    case State::Address:
    case State::Writing:
        // The ninth pulse carries the slave's own acknowledge bit, which must not be shifted into
        // the byte.
        if (m_clock < 8)
            m_shift = (m_shift << 1) | (level ? 1u : 0u);
        break;
    case State::Reading:
        if (m_clock == 8) {
            // The master acknowledges by holding SDA low. The sent byte is logged here, so one cut
            // off before its ninth pulse does not appear in the log.
            m_acknowledge = !level;
            m_log.back().bytes.push_back(m_sending);
        }
        break;
    default:
        break;
    }
}

void I2cBus::sclFell()
{
    // The fall that completes a start condition ends no clock pulse.
    if (!m_pulseStarted)
        return;
    m_pulseStarted = false;
    switch (m_state) {
    case State::Address:
    case State::Writing:
        // The eighth fall completes the byte and puts the acknowledge bit on SDA; the ninth fall
        // releases the line and picks the next state.
        if (m_clock == 7) {
            byteReceived();
        } else if (m_clock == 8) {
            m_slaveSdaLow = false;
            if (m_state == State::Address) {
                if (!m_acknowledge)
                    m_state = State::Ignoring;
                else if (m_log.back().read)
                    m_state = State::Reading;
                else
                    m_state = State::Writing;
                // The first data bit must be on SDA before the next rise, so it is loaded on this
                // same fall.
                if (m_state == State::Reading)
                    loadByteToSend();
            }
            m_clock = 0;
            m_shift = 0;
            m_stretchedThisByte = false;
            return;
        }
        ++m_clock;
        break;
    case State::Reading:
        if (m_clock < 7) {
            // Bit 7 went out when the byte was loaded, so the fall at m_clock 0 presents bit 6
            // (0x40) and the one at 6 presents bit 0.
            m_slaveSdaLow = (m_sending & (0x40 >> m_clock)) == 0;
        } else if (m_clock == 7) {
            m_slaveSdaLow = false;   // the master's acknowledge bit
        } else {
            if (m_acknowledge)
                loadByteToSend();
            else
                m_state = State::Ignoring;
            m_clock = 0;
            m_stretchedThisByte = false;
            return;
        }
        ++m_clock;
        break;
    default:
        break;
    }
}

void I2cBus::byteReceived()
{
    const uint8_t value = static_cast<uint8_t>(m_shift);
    if (m_state == State::Address) {
        // The low bit is the direction: 0x6F means a read from address 0x37.
        Transaction transaction{static_cast<uint8_t>(value >> 1), (value & 1) != 0, {}};
        I2cSlave* addressed = slave(transaction.address7);
        const auto faults = m_faults.find(transaction.address7);
        const bool refused = faults != m_faults.end() && faults->second.nackAddress;
        // The order matters: begin() is not called on a slave whose address is being refused, so
        // it sees nothing of the attempt.
        m_acknowledge = addressed != nullptr && !refused && addressed->begin(transaction.read);
        if (m_acknowledge) {
            // Set only on acknowledgement, which pairs each end() call with a begin() that
            // returned true.
            m_selected = addressed;
            m_selectedAddress = transaction.address7;
            m_writtenBytes = 0;
        } else {
            transaction.end = Transaction::End::NotAcknowledged;
        }
        m_log.push_back(std::move(transaction));
    } else {
        const SlaveFaults& faults = m_faults[m_selectedAddress];
        // Written bytes count from 0 after the address, so 0 refuses the first data byte. A
        // refused byte is logged but not passed to the slave, and later bytes are still taken.
        const bool refused = faults.nackWrittenByte == m_writtenBytes;
        m_acknowledge = !refused && m_selected->write(value);
        ++m_writtenBytes;
        m_log.back().bytes.push_back(value);
    }
    m_slaveSdaLow = m_acknowledge;
}

void I2cBus::loadByteToSend()
{
    m_sending = m_selected->read();
    m_slaveSdaLow = (m_sending & 0x80) == 0;
}

void I2cBus::startCondition()
{
    endTransaction(Transaction::End::RepeatedStart);
    m_state = State::Address;
    m_clock = 0;
    m_shift = 0;
    // SCL is high here and its rise has set the flag; without clearing it, the coming fall would
    // count as the first address bit.
    m_pulseStarted = false;
}

void I2cBus::stopCondition()
{
    endTransaction(Transaction::End::Stop);
    m_state = State::Idle;
}

void I2cBus::endTransaction(Transaction::End end)
{
    m_slaveSdaLow = false;
    // With no slave selected there is nothing to end, and a refused address keeps its
    // NotAcknowledged mark.
    if (m_selected == nullptr)
        return;
    if (!m_log.empty() && m_log.back().end == Transaction::End::Open)
        m_log.back().end = end;
    m_selected->end();
    m_selected = nullptr;
}

std::vector<Transaction> I2cBus::takeLog()
{
    // A transaction still in progress stays, so its further bytes have a place.
    std::vector<Transaction> taken;
    taken.swap(m_log);
    // While a slave is selected, the edge handlers write to m_log.back(), so the log must not
    // become empty under them.
    if (m_selected != nullptr && !taken.empty() && taken.back().end == Transaction::End::Open) {
        m_log.push_back(std::move(taken.back()));
        taken.pop_back();
    }
    return taken;
}

std::string I2cBus::describe(const std::vector<Transaction>& log)
{
    // Indexed by the value of End, so the order must match that enumeration. Writing 51 82 to 0x37
    // and stopping gives "37w:51 82:stop".
    static const char* const ends[] = {"open", "stop", "restart", "nack"};
    std::string text;
    for (const Transaction& transaction : log) {
        char head[8];
        std::snprintf(head, sizeof head, "%02x%c:", transaction.address7, transaction.read ? 'r' : 'w');
        if (!text.empty())
            text += ';';
        text += head;
        for (size_t i = 0; i < transaction.bytes.size(); ++i) {
            char byte[4];
            std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : " %02x", transaction.bytes[i]);
            text += byte;
        }
        text += ':';
        text += ends[static_cast<int>(transaction.end)];
    }
    return text;
}

} // namespace boardsim

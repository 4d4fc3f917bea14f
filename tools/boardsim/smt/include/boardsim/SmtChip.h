// The chip's SMT side: the chip end of the SMT transaction protocol, over whatever carries its
// messages (one SMT message in, the chip's answer out). Port 8 forwards the host's I2C and DDC
// requests onto a second I2C bus behind the chip, where a display's DDC/CI can sit. Faults for
// the next messages: wait and restart replies, error codes, a reply of the wrong kind. Not
// thread-safe: the Board's lock guards it.
#pragma once

#include "boardsim/I2cBus.h"

#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace boardsim {

class SmtChip {
public:
    using Bytes = std::vector<uint8_t>;

    struct Fault {
        enum class Kind { Wait, Restart, Error, WrongKind };
        Kind kind;
        uint16_t value = 0;   // wait time in ms, or the error code
    };

    // The bus behind the chip, on which port 8 requests run.
    explicit SmtChip(I2cBus& displayBus) : m_bus(displayBus) {}

    // One SMT message from the host and the chip's answer to it. A message repeated unchanged
    // (the host resending after a time-out) gets the same answer and is not run again.
    Bytes message(const Bytes& bytes);

    // The fault answers the next messages get, in order, before being served.
    void queueFault(Fault fault) { m_faults.push_back(fault); }
    // Reply data longer than this goes out in parts, the more bit set on all but the last.
    void setPartSize(size_t bytes) { m_partSize = bytes ? bytes : 1; }
    void setMaxTransactions(size_t count) { m_maxTransactions = count; }
    void setPortEnabled(uint16_t port, bool enabled);
    // Port 8 requests of `opcode` are answered by `handler` (its result is the reply payload).
    using ForwardHandler = std::function<Bytes(const Bytes& request)>;
    void setForwardHandler(uint8_t opcode, ForwardHandler handler) { m_forwardHandlers[opcode] = std::move(handler); }
    size_t openTransactions() const { return m_transactions.size(); }
    void reset();

    static constexpr uint16_t kForwardPort = 8;

private:
    struct Transaction {
        uint16_t port;
        Bytes request;
        std::deque<Bytes> pendingParts;   // reply parts the host has not fetched
    };

    Bytes serve(const Bytes& bytes);
    Bytes faultAnswer(const Fault& fault, const Bytes& bytes) const;
    Bytes open(const Bytes& bytes);
    Bytes close(const Bytes& bytes);
    Bytes data(const Bytes& bytes);
    Bytes nextPart(uint8_t handle, Transaction& transaction);
    Bytes run(const Transaction& transaction);
    Bytes forward(const Bytes& request);

    // The bus master of port 8's requests; true when every byte was acknowledged.
    bool busWrite(uint8_t address8, const Bytes& bytes);
    bool busRead(uint8_t address8, size_t count, Bytes& read);
    bool busReadDdc(uint8_t address8, Bytes& message);

    I2cBus& m_bus;
    std::map<uint8_t, Transaction> m_transactions;
    std::map<uint16_t, bool> m_enabled{{kForwardPort, true}};
    std::map<uint8_t, ForwardHandler> m_forwardHandlers;
    std::deque<Fault> m_faults;
    size_t m_partSize = 61;
    size_t m_maxTransactions = 4;
    uint8_t m_nextHandle = 1;
    Bytes m_lastMessage;
    Bytes m_lastAnswer;
};

} // namespace boardsim

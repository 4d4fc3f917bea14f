/*
 * Answers SMT messages one at a time. message() first spends a queued fault, then looks for a
 * repeat, and otherwise lets serve() choose open(), close() or data() by the control bit and type
 * byte. A transaction gathers request bytes until a message comes without the more bit; run() then
 * produces the reply, which data() cuts into parts for the host to fetch with empty messages. Port
 * 8 requests end in forward(), which calls a registered handler or drives the I2C lines itself.
 */
#include "boardsim/SmtChip.h"

#include "boardsim/TestMaster.h"

namespace boardsim {
namespace {

constexpr uint8_t kLead = 0xFE;
constexpr uint8_t kControl = 0x01;
constexpr uint8_t kToggle = 0x02;
constexpr uint8_t kMore = 0x04;

enum : uint8_t { openRequest = 0, openReply = 1, closeRequest = 2, closeReply = 3, waitReply = 4, errorReply = 5,
                 restartReply = 6 };
enum : uint8_t { invalidId = 1, corrupt = 3, noFreeTransactions = 4, unknownPort = 5, portDisabled = 6 };
enum : uint8_t { i2cWrite = 0x32, i2cRead = 0x33, ddcRead = 0x35 };
constexpr uint8_t kStatusOk = 0x00;
constexpr uint8_t kStatusNack = 0x01;
constexpr uint8_t kStatusBadRequest = 0x02;

using Bytes = SmtChip::Bytes;

// The chip answers with the toggle of the message it answers.
uint8_t toggleOf(const Bytes& message)
{
    // A message too short to have a flags byte counts as toggle clear, so even a one-byte message
    // can be answered with an error.
    return message.size() > 1 ? (message[1] & kToggle) : 0;
}

Bytes control(const Bytes& message, uint8_t type, std::initializer_list<uint8_t> fields)
{
    Bytes reply{kLead, static_cast<uint8_t>(kControl | toggleOf(message)), type};
    reply.insert(reply.end(), fields);
    return reply;
}

Bytes error(const Bytes& message, uint8_t code)
{
    return control(message, errorReply, {code});
}

bool isControl(const Bytes& message)
{
    return (message[1] & kControl) != 0;
}

} // namespace

void SmtChip::setPortEnabled(uint16_t port, bool enabled)
{
    m_enabled[port] = enabled;
}

void SmtChip::reset()
{
    m_transactions.clear();
    m_enabled = {{kForwardPort, true}};
    m_faults.clear();
    m_partSize = 61;
    m_maxTransactions = 4;
    m_nextHandle = 1;
    m_lastMessage.clear();
    m_lastAnswer.clear();
}

// Faults are answered without touching the remembered message and answer. A host that resends
// after a wait reply therefore has its message served, not taken for a repeat.
Bytes SmtChip::message(const Bytes& bytes)
{
    // A message that is too short or has the wrong lead byte leaves the fault queued. The length
    // check also lets faultAnswer() read bytes 1 and 2.
    if (!m_faults.empty() && bytes.size() >= 3 && bytes[0] == kLead) {
        const Fault fault = m_faults.front();
        m_faults.pop_front();
        return faultAnswer(fault, bytes);
    }
    // The emptiness check keeps an empty message from matching the initial state and getting an
    // empty answer; it goes to serve() and is refused as corrupt.
    if (!m_lastMessage.empty() && bytes == m_lastMessage)
        return m_lastAnswer;
    Bytes answer = serve(bytes);
    m_lastMessage = bytes;
    m_lastAnswer = answer;
    return answer;
}

Bytes SmtChip::faultAnswer(const Fault& fault, const Bytes& bytes) const
{
    // The handle is byte 2 of a data message and byte 3 of a control message, or 0 when that byte
    // is absent. An open request has no handle yet, so 0xFF stands in.
    const uint8_t id = isControl(bytes) ? (bytes[2] == openRequest ? 0xFF : (bytes.size() > 3 ? bytes[3] : 0)) : bytes[2];
    // The value travels low byte first: a wait of 500 ms, 0x01F4, goes out as F4 01.
    const uint8_t low = static_cast<uint8_t>(fault.value & 0xFF);
    const uint8_t high = static_cast<uint8_t>(fault.value >> 8);
    switch (fault.kind) {
    case Fault::Kind::Wait:
        return control(bytes, waitReply, {id, low, high});
    case Fault::Kind::Restart:
        return control(bytes, restartReply, {id, low, high});
    case Fault::Kind::Error:
        return error(bytes, low);
    case Fault::Kind::WrongKind:
        // A data message gets a close reply, a control message a data reply.
        if (isControl(bytes))
            return {kLead, toggleOf(bytes), id};
        return control(bytes, closeReply, {bytes[2]});
    }
    return {};
}

Bytes SmtChip::serve(const Bytes& bytes)
{
    if (bytes.size() < 3 || bytes[0] != kLead)
        return error(bytes, corrupt);
    if (!isControl(bytes))
        return data(bytes);
    if (bytes[2] == openRequest)
        return open(bytes);
    if (bytes[2] == closeRequest)
        return close(bytes);
    return error(bytes, corrupt);
}

Bytes SmtChip::open(const Bytes& bytes)
{
    if (bytes.size() < 5)
        return error(bytes, corrupt);
    // The port is sent high byte first, so 00 08 is port 8.
    const uint16_t port = static_cast<uint16_t>(bytes[3] << 8 | bytes[4]);
    // A port absent from the map is unknown, while one present but false is disabled; the host
    // gets a different error for each.
    const auto enabled = m_enabled.find(port);
    if (enabled == m_enabled.end())
        return error(bytes, unknownPort);
    if (!enabled->second)
        return error(bytes, portDisabled);
    if (m_transactions.size() >= m_maxTransactions)
        return error(bytes, noFreeTransactions);
    // 0xFF is skipped because fault answers use it for "no handle". Incrementing past it wraps the
    // counter to 0, and handles still in use are passed over.
    while (m_nextHandle == 0xFF || m_transactions.count(m_nextHandle))
        ++m_nextHandle;
    const uint8_t handle = m_nextHandle++;
    m_transactions[handle] = Transaction{port, {}, {}};
    return control(bytes, openReply, {handle});
}

Bytes SmtChip::close(const Bytes& bytes)
{
    if (bytes.size() < 4)
        return error(bytes, corrupt);
    if (!m_transactions.erase(bytes[3]))
        return error(bytes, invalidId);
    return control(bytes, closeReply, {bytes[3]});
}

Bytes SmtChip::data(const Bytes& bytes)
{
    const uint8_t handle = bytes[2];
    const auto found = m_transactions.find(handle);
    if (found == m_transactions.end())
        return error(bytes, invalidId);
    Transaction& transaction = found->second;
    const bool more = (bytes[1] & kMore) != 0;
    // Three bytes without the more bit fetch the next part only while parts are waiting. With none
    // waiting, the same bytes end the request and run it.
    if (bytes.size() == 3 && !more && !transaction.pendingParts.empty())
        return nextPart(handle, transaction);   // a continue message
    // New request bytes discard whatever the host left unfetched of the previous reply.
    transaction.pendingParts.clear();
    transaction.request.insert(transaction.request.end(), bytes.begin() + 3, bytes.end());
    if (more)
        return {kLead, toggleOf(bytes), handle};
    const Bytes reply = run(transaction);
    transaction.request.clear();
    // With a part size of 10, a 26-byte reply becomes parts of 10, 10 and 6. An empty reply makes
    // no part and is answered by a bare data message below.
    for (size_t at = 0; at < reply.size(); at += m_partSize)
        transaction.pendingParts.emplace_back(reply.begin() + at, reply.begin() + std::min(reply.size(), at + m_partSize));
    if (transaction.pendingParts.empty())
        return {kLead, toggleOf(bytes), handle};
    Bytes answer = nextPart(handle, transaction);
    // Only the toggle bit is replaced here; the more bit that nextPart() set is kept.
    answer[1] = static_cast<uint8_t>((answer[1] & ~kToggle) | toggleOf(bytes));
    return answer;
}

// The caller must make sure a part is waiting. The more bit is worked out after the pop, so the
// last part goes out without it.
Bytes SmtChip::nextPart(uint8_t handle, Transaction& transaction)
{
    Bytes part = std::move(transaction.pendingParts.front());
    transaction.pendingParts.pop_front();
    Bytes answer{kLead, static_cast<uint8_t>(transaction.pendingParts.empty() ? 0 : kMore), handle};
    answer.insert(answer.end(), part.begin(), part.end());
    return answer;
}

Bytes SmtChip::run(const Transaction& transaction)
{
    if (transaction.port == kForwardPort)
        return forward(transaction.request);
    return transaction.request;   // other enabled ports echo the request
}

Bytes SmtChip::forward(const Bytes& request)
{
    if (request.size() < 2)
        return {kStatusBadRequest};
    const uint8_t opcode = request[0];
    // A registered handler goes before the built-in opcodes, so it can replace the I2C write or
    // read as well as add new ones.
    if (const auto handler = m_forwardHandlers.find(opcode); handler != m_forwardHandlers.end())
        return handler->second(request);
    const uint8_t address8 = request[1];
    switch (opcode) {
    case i2cWrite:
        return {busWrite(address8, Bytes(request.begin() + 2, request.end())) ? kStatusOk : kStatusNack};
    case i2cRead: {
        if (request.size() < 3)
            return {kStatusBadRequest};
        // busRead() appends to the reply, so the status is already in front of the data. When the
        // address is not acknowledged, this reply is dropped for a lone error status.
        Bytes reply{kStatusOk};
        if (!busRead(address8, request[2], reply))
            return {kStatusNack};
        return reply;
    }
    case ddcRead: {
        // The low four bits of the opcode follow the status, so 0x35 is answered with 0x05 in
        // success and failure alike.
        Bytes reply{kStatusOk, static_cast<uint8_t>(opcode & 0x0F)};
        if (!busReadDdc(address8, reply))
            return {kStatusNack, static_cast<uint8_t>(opcode & 0x0F)};
        return reply;
    }
    default:
        return {kStatusBadRequest};
    }
}

namespace {

// The callbacks hold a reference to the bus, so the master must not outlive it; each transfer
// makes its own.
TestMaster masterOf(I2cBus& bus)
{
    return TestMaster([&bus](bool sda, bool scl) { bus.setMasterLines(sda, scl); }, [&bus] { return bus.sda(); },
                      [&bus] { return bus.scl(); });
}

} // namespace

bool SmtChip::busWrite(uint8_t address8, const Bytes& bytes)
{
    TestMaster master = masterOf(m_bus);
    master.start();
    // The address is in its 8-bit form: 0x80 reaches device 0x40, and clearing bit 0 selects a
    // write. The first byte not acknowledged ends the transfer, but the stop is still sent to
    // release the bus.
    bool acknowledged = master.write(static_cast<uint8_t>(address8 & 0xFE));
    for (size_t i = 0; acknowledged && i < bytes.size(); ++i)
        acknowledged = master.write(bytes[i]);
    master.stop();
    return acknowledged;
}

bool SmtChip::busRead(uint8_t address8, size_t count, Bytes& read)
{
    TestMaster master = masterOf(m_bus);
    master.start();
    const bool acknowledged = master.write(static_cast<uint8_t>(address8 | 1));
    // All bytes but the last are acknowledged: for a count of 3 the arguments are true, true,
    // false. The missing acknowledge tells the device to let go of SDA so that the stop can be
    // made.
    for (size_t i = 0; acknowledged && i < count; ++i)
        read.push_back(master.read(i + 1 < count));
    master.stop();
    return acknowledged;
}

bool SmtChip::busReadDdc(uint8_t address8, Bytes& message)
{
    TestMaster master = masterOf(m_bus);
    master.start();
    const bool acknowledged = master.write(static_cast<uint8_t>(address8 | 1));
    if (acknowledged) {
        message.push_back(master.read(true));                 // source address
        const uint8_t length = master.read(true);
        message.push_back(length);
        // The low seven bits count the payload, and one more byte is the checksum: 0x83 means 3 +
        // 1 = 4 bytes still to read. The checksum is passed on unverified.
        const size_t rest = (length & 0x7F) + 1u;             // payload and checksum
        for (size_t i = 0; i < rest; ++i)
            message.push_back(master.read(i + 1 < rest));
    }
    master.stop();
    return acknowledged;
}

} // namespace boardsim

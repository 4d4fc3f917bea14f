/*
 * Answers AUX requests from a DPCD held as a byte array, or through an AuxI2cMaster for I2C.
 * transact() counts down to the unplugging, lets answer() pick the reply and logs the request with
 * it. answer() goes through the injected faults and the size limit first, and only a request that
 * passes them reaches native() or i2c(). Native writes are reported to both mailboxes, and native
 * reads update both before taking the bytes.
 */
#include "boardsim/DisplayPortSink.h"

#include <cstdio>

namespace boardsim {

namespace {

// The receiver capability a DisplayPort 1.2 sink reports: revision, link rate, lane count.
const std::vector<uint8_t> receiverCapability = {0x12, 0x14, 0x84};

const char* commandText(AuxCommand command)
{
    // In the order of AuxCommand's enumerators, which index it.
    static const char* const texts[] = {"nw", "nr", "iw", "ir"};
    return texts[static_cast<int>(command)];
}

const char* replyText(AuxReply reply)
{
    // In the order of AuxReply's enumerators, which index it.
    static const char* const texts[] = {"ack", "nack", "defer", "i2c-nack", "i2c-defer", "timeout"};
    return texts[static_cast<int>(reply)];
}

bool isRead(AuxCommand command)
{
    return command == AuxCommand::NativeRead || command == AuxCommand::I2cRead;
}

// Takes one from a fault's count; true while it lasts.
bool consume(int& count)
{
    if (count <= 0)
        return false;
    --count;
    return true;
}

} // namespace

DisplayPortSink::DisplayPortSink(I2cBus& bus) : m_master(bus)
{
    reset();
}

void DisplayPortSink::reset()
{
    m_dpcd.assign(dpcdSize, 0);
    m_mailbox.disarm();
    m_flashMailbox.reset();
    // Must follow the fill with zeros, which would wipe the capability bytes.
    setDpcd(0, receiverCapability);
    m_defers = m_timeouts = m_refusals = 0;
    m_vanishAfter = -1;
    m_plugged = true;
    m_log.clear();
}

AuxResult DisplayPortSink::transact(const AuxRequest& request)
{
    // With vanishAfter(2), two requests take the count to 1 and then 0 and are still answered; the
    // third finds 0 and unplugs the sink. The count of -1 means no unplugging is due.
    if (m_vanishAfter == 0)
        m_plugged = false;
    if (m_vanishAfter > 0)
        --m_vanishAfter;
    const AuxResult result = answer(request);
    record(request, result.reply);
    return result;
}

AuxResult DisplayPortSink::answer(const AuxRequest& request)
{
    const bool i2c = request.command == AuxCommand::I2cWrite || request.command == AuxCommand::I2cRead;
    // While the sink is unplugged, consume() is not reached, so the time-out count is kept for
    // later.
    if (!m_plugged || consume(m_timeouts)) {
        // Ends the open transaction, so the next I2C request begins with a new start.
        if (i2c)
            m_master.abandon();
        return {AuxReply::Timeout, {}};
    }
    // The I2C master is not touched, so an open transaction can go on when the request is
    // repeated. A request uses up one fault at most: time-outs come first, then defers, then
    // refusals.
    if (consume(m_defers))
        return {i2c ? AuxReply::I2cDefer : AuxReply::Defer, {}};
    if (consume(m_refusals))
        return {i2c ? AuxReply::I2cNack : AuxReply::Nack, {}};
    const size_t size = isRead(request.command) ? request.readCount : request.data.size();
    if (size > maximumPayload)
        return {AuxReply::Nack, {}};
    return i2c ? this->i2c(request) : native(request);
}

AuxResult DisplayPortSink::native(const AuxRequest& request)
{
    const size_t count = request.command == AuxCommand::NativeRead ? request.readCount : request.data.size();
    // Subtracting avoids overflow in address + count, and the check before it keeps the difference
    // positive. Two bytes at 0xFFFFF are refused, as only one is left.
    if (count == 0 || request.address >= dpcdSize || count > dpcdSize - request.address)
        return {AuxReply::Nack, {}};
    if (request.command == AuxCommand::NativeRead) {
        m_mailbox.update(m_dpcd);
        m_flashMailbox.update(m_dpcd);
        return {AuxReply::Ack, dpcd(request.address, count)};
    }
    // Stored first, so the flash mailbox is handed a DPCD that already holds the new bytes.
    setDpcd(request.address, request.data);
    m_mailbox.written(request.address, request.data);
    m_flashMailbox.written(request.address, request.data, m_dpcd);
    return {AuxReply::Ack, {}};
}

AuxResult DisplayPortSink::i2c(const AuxRequest& request)
{
    const auto address7 = static_cast<uint8_t>(request.address & 0x7F);
    AuxResult result;
    const AuxI2cMaster::Outcome outcome =
        request.command == AuxCommand::I2cWrite
            ? m_master.write(address7, request.data, request.middleOfTransaction)
            : m_master.read(address7, request.readCount, request.middleOfTransaction, result.data);
    switch (outcome) {
    case AuxI2cMaster::Outcome::Done:
        result.reply = AuxReply::Ack;
        break;
    case AuxI2cMaster::Outcome::NotAcknowledged:
        result.reply = AuxReply::I2cNack;
        break;
    case AuxI2cMaster::Outcome::TimedOut:
        result.reply = AuxReply::Timeout;
        break;
    }
    // Drops the bytes a read collected before it timed out, so data comes only with an Ack.
    if (result.reply != AuxReply::Ack)
        result.data.clear();
    return result;
}

void DisplayPortSink::setDpcd(uint32_t address, const std::vector<uint8_t>& bytes)
{
    // Bytes past the end of the DPCD are dropped silently; native() refuses such requests before
    // they get here.
    for (size_t i = 0; i < bytes.size() && address + i < dpcdSize; ++i)
        m_dpcd[address + i] = bytes[i];
}

std::vector<uint8_t> DisplayPortSink::dpcd(uint32_t address, size_t count) const
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count && address + i < dpcdSize; ++i)
        bytes.push_back(m_dpcd[address + i]);
    return bytes;
}

void DisplayPortSink::record(const AuxRequest& request, AuxReply reply)
{
    const bool i2c = request.command == AuxCommand::I2cWrite || request.command == AuxCommand::I2cRead;
    const size_t count = isRead(request.command) ? request.readCount : request.data.size();
    char line[64];
    std::snprintf(line, sizeof line, i2c ? "%s %02x %zu%s %s" : "%s %05x %zu%s %s", commandText(request.command),
                  static_cast<unsigned>(request.address), count, request.middleOfTransaction ? " mot" : "",
                  replyText(reply));
    if (!m_log.empty())
        m_log += ';';
    m_log += line;
}

std::string DisplayPortSink::takeLog()
{
    std::string taken;
    // The swap hands over the log and leaves an empty one behind.
    taken.swap(m_log);
    return taken;
}

} // namespace boardsim

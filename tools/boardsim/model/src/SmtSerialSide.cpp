/*
 * Simulates the serial port behind an SMT chip by handling two forwarded requests, one that writes
 * to the port and one that reads from it. Both handlers and a static map share one SmtSerialSide
 * for each chip, so control commands can find it by the chip's address. Commands queue incoming
 * bytes for the next read and collect the log of requests. The side must be installed before the
 * other two commands can work.
 */
#include "boardsim/SmtSerialSide.h"

#include "boardsim/ControlInterpreter.h"
#include "boardsim/HexText.h"

#include <map>

namespace boardsim {
namespace {

constexpr uint8_t kSerialWrite = 0x36;
constexpr uint8_t kSerialRead = 0x37;
constexpr uint8_t kStatusOk = 0x00;

// The serial side of each SMT side that has one.
std::map<const SmtChip*, std::shared_ptr<SmtSerialSide>>& serialSides()
{
    static std::map<const SmtChip*, std::shared_ptr<SmtSerialSide>> sides;
    return sides;
}

SmtSerialSide& sideOf(const SmtChip& smt)
{
    const auto found = serialSides().find(&smt);
    if (found == serialSides().end())
        throw CommandError("chip has no SMT serial side");
    return *found->second;
}

} // namespace

// Installing again replaces the handlers and the map entry with a fresh side, so the earlier log
// and queued bytes are no longer reachable through the chip.
std::shared_ptr<SmtSerialSide> SmtSerialSide::installOn(SmtChip& smt)
{
    auto side = std::make_shared<SmtSerialSide>();
    smt.setForwardHandler(kSerialWrite, [side](const Bytes& request) { return side->write(request); });
    smt.setForwardHandler(kSerialRead, [side](const Bytes& request) { return side->read(request); });
    serialSides()[&smt] = side;
    return side;
}

// The first byte of the request is left out of the log, so the request must not be empty.
SmtSerialSide::Bytes SmtSerialSide::write(const Bytes& request)
{
    m_log.push_back("write " + formatBytes(Bytes(request.begin() + 1, request.end())));
    return {kStatusOk};
}

SmtSerialSide::Bytes SmtSerialSide::read(const Bytes& request)
{
    m_log.push_back("read " + formatBytes(Bytes(request.begin() + 1, request.end())));
    Bytes reply{kStatusOk};
    reply.insert(reply.end(), m_incoming.begin(), m_incoming.end());
    // One read takes everything queued; the next gets only the status byte until more is queued.
    m_incoming.clear();
    return reply;
}

std::string SmtSerialSide::takeLog()
{
    std::string text;
    for (const std::string& line : m_log)
        text += (text.empty() ? "" : "; ") + line;
    m_log.clear();
    return text;
}

// Returns false for a verb that is not handled here. Data bytes are parsed from words[2] on.
bool smtSerialSideCommand(SmtChip& smt, const ControlWords& words, std::string& reply)
{
    const std::string& verb = words[0];
    if (verb == "smt-serial-side")
        SmtSerialSide::installOn(smt);
    else if (verb == "smt-serial-incoming")
        sideOf(smt).queueIncoming(parseBytes(words, 2));
    else if (verb == "smt-serial-written")
        reply = sideOf(smt).takeLog();
    else
        return false;
    return true;
}

} // namespace boardsim

/*
 * Keeps the outputs and the one sink, and changes them by control lines. control() passes a line
 * to the interpreter, which calls displayCommand() or auxCommand() for the words registered in the
 * constructor; their words[0] is the verb after that word. Bad input leaves them as a
 * CommandError. AUX requests take another way in, transact(), which checks the output before the
 * sink sees anything.
 */
#include "boardsim/SimulatedDisplays.h"

#include "boardsim/AuxFlashCommands.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace boardsim {

namespace {

using Words = ControlInterpreter::Words;

// The count includes the verb. Handlers call this before they index the words.
void requireWords(const Words& words, size_t count)
{
    if (words.size() < count)
        throw CommandError("missing arguments");
}

Connector connectorNamed(const std::string& word)
{
    if (word == "dp")
        return Connector::DisplayPort;
    if (word == "edp")
        return Connector::EmbeddedDisplayPort;
    if (word == "hdmi")
        return Connector::Hdmi;
    throw CommandError("expected dp, edp or hdmi: " + word);
}

int countAt(const Words& words, size_t index)
{
    requireWords(words, index + 1);
    return static_cast<int>(parseDecimal(words[index]));
}

} // namespace

// m_control and m_sink are built from m_board, so m_board must stay declared before them.
SimulatedDisplays::SimulatedDisplays() : m_control(m_board), m_sink(m_board.i2c())
{
    defaultOutputs();
    m_control.add("display", [this](const Words& words) { return displayCommand(words); });
    m_control.add("aux", [this](const Words& words) { return auxCommand(words); });
}

SimulatedDisplays& SimulatedDisplays::instance()
{
    // Built on the first call; the language makes that safe when several threads call at once.
    static SimulatedDisplays displays;
    return displays;
}

void SimulatedDisplays::defaultOutputs()
{
    m_outputs = {{0, Connector::DisplayPort, true, "SIMBOARD"}};
}

// The pointer leads into m_outputs, so adding or removing an output can invalidate it.
const DisplayOutput* SimulatedDisplays::output(unsigned id) const
{
    const auto found = std::find_if(m_outputs.begin(), m_outputs.end(), [id](const DisplayOutput& o) { return o.id == id; });
    return found == m_outputs.end() ? nullptr : &*found;
}

DisplayOutput* SimulatedDisplays::output(unsigned id)
{
    return const_cast<DisplayOutput*>(std::as_const(*this).output(id));
}

AuxResult SimulatedDisplays::transact(unsigned id, const AuxRequest& request)
{
    const DisplayOutput* found = output(id);
    // Such a request does not reach the sink, so it is not logged and uses up no fault.
    if (found == nullptr || !found->displayPort())
        return {AuxReply::Timeout, {}};
    return m_sink.transact(request);
}

std::string SimulatedDisplays::control(const std::string& line)
{
    const std::string reply = m_control.execute(line);
    // The interpreter runs first, and the lock is taken only after it returns: handlers run under
    // the same mutex, which one thread cannot take twice. A line with more words after "reset"
    // leaves the sink and the outputs alone.
    if (splitWords(line) == Words{"reset"}) {
        std::lock_guard<std::mutex> hold(m_board.lock());
        m_sink.reset();
        defaultOutputs();
    }
    return reply;
}

void SimulatedDisplays::addCommand(const std::string& command, ControlInterpreter::Handler handler)
{
    m_control.add(command, std::move(handler));
}

DisplayOutput& SimulatedDisplays::existing(const std::string& word)
{
    DisplayOutput* found = output(static_cast<unsigned>(parseDecimal(word)));
    if (found == nullptr)
        throw CommandError("no such display: " + word);
    return *found;
}

std::string SimulatedDisplays::displayCommand(const Words& words)
{
    requireWords(words, 2);
    const std::string& verb = words[0];
    if (verb == "add") {
        requireWords(words, 3);
        const auto id = static_cast<unsigned>(parseDecimal(words[1]));
        if (output(id) != nullptr)
            throw CommandError("display exists: " + words[1]);
        // connectorNamed() throws before anything is added, so a wrong connector leaves the list
        // unchanged. Without a name the monitor's name is empty.
        m_outputs.push_back({id, connectorNamed(words[2]), true, words.size() > 3 ? words[3] : ""});
    } else if (verb == "remove") {
        // The id is copied, because remove_if moves elements and a reference into the list could
        // change during the search.
        const unsigned id = existing(words[1]).id;
        m_outputs.erase(std::remove_if(m_outputs.begin(), m_outputs.end(), [id](const DisplayOutput& o) { return o.id == id; }),
                        m_outputs.end());
    } else if (verb == "detach" || verb == "attach") {
        existing(words[1]).attached = verb == "attach";
    } else {
        throw CommandError("unknown display command: " + verb);
    }
    return {};
}

std::string SimulatedDisplays::auxCommand(const Words& words)
{
    requireWords(words, 1);
    const std::string& verb = words[0];
    if (verb == "set") {
        requireWords(words, 3);
        m_sink.setDpcd(static_cast<uint32_t>(parseHex(words[1], DisplayPortSink::dpcdSize - 1)), parseBytes(words, 2));
    } else if (verb == "get") {
        requireWords(words, 3);
        // Reads the stored bytes directly: the 16-byte limit, the faults and the log do not apply,
        // and a mailbox answer that is due is not written first.
        return formatBytes(m_sink.dpcd(static_cast<uint32_t>(parseHex(words[1], DisplayPortSink::dpcdSize - 1)),
                                       parseDecimal(words[2])));
    } else if (verb == "defer") {
        // The new count replaces what is left of the old one, so 0 cancels the fault. The same
        // holds for timeout and refuse.
        m_sink.deferNext(countAt(words, 1));
    } else if (verb == "timeout") {
        m_sink.timeOutNext(countAt(words, 1));
    } else if (verb == "refuse") {
        m_sink.refuseNext(countAt(words, 1));
    } else if (verb == "vanish-after") {
        // With 0 the very next request finds the sink unplugged.
        m_sink.vanishAfter(countAt(words, 1));
    } else if (verb == "plug") {
        requireWords(words, 2);
        if (words[1] != "on" && words[1] != "off")
            throw CommandError("expected on or off: " + words[1]);
        // Either word also cancels a pending vanish-after.
        m_sink.setPlugged(words[1] == "on");
    } else if (verb == "log") {
        return m_sink.takeLog();
    } else if (verb == "mailbox") {
        mailboxCommand(words);
    } else if (verb.rfind("flash-", 0) == 0) {
        return auxFlashCommand(m_sink.flashMailbox(), words);
    } else {
        throw CommandError("unknown aux command: " + verb);
    }
    return {};
}

void SimulatedDisplays::mailboxCommand(const Words& words)
{
    requireWords(words, 2);
    if (words[1] == "off") {
        m_sink.mailbox().disarm();
        return;
    }
    requireWords(words, 3);
    // Stays empty for "never", which arm() takes as no answer at all.
    std::optional<std::chrono::milliseconds> delay;
    if (words[2] != "never")
        delay = std::chrono::milliseconds(parseDecimal(words[2]));
    // The limit is the last address at which the whole block fits: 0x100000 - 188 = 0xFFF44.
    m_sink.mailbox().arm(static_cast<uint32_t>(parseHex(words[1], DisplayPortSink::dpcdSize - DpcdMailbox::blockSize)),
                         delay, parseBytes(words, 3));
}

int copyControlReply(const std::string& reply, char* buffer, int capacity)
{
    // Equal sizes are refused too, as the terminator needs a byte: a reply of 5 characters needs a
    // capacity of 6 and returns 5.
    if (buffer == nullptr || capacity <= 0 || reply.size() >= static_cast<size_t>(capacity))
        return -1;
    std::memcpy(buffer, reply.c_str(), reply.size() + 1);
    return static_cast<int>(reply.size());
}

} // namespace boardsim

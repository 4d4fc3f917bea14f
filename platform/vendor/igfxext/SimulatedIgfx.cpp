/*
 * Presents the simulated outputs as displays of the system's first display device and carries AUX
 * requests to their sinks. The display walk gives out ids that a later request hands back, and
 * both work under the displays' lock. A request is checked, translated into the simulation's own
 * form and transacted, and the sink's reply becomes one of the object's error numbers. An error
 * set by the control command is used up by the next request.
 */
#include "SimulatedIgfx.h"

#include <algorithm>

namespace {

using boardsim::AuxCommand;
using boardsim::AuxReply;
using boardsim::DisplayOutput;

// The output's own id is added to this, so output 2 has the display id 0x1102, and a request
// subtracts it again.
constexpr long displayIdBase = 0x1100;
constexpr long displayTypeOther = 2;

// The name of the system's first display device, on which the outputs appear.
std::wstring firstDisplayDevice()
{
    DISPLAY_DEVICEW device{};
    // EnumDisplayDevicesW needs the size set before the call.
    device.cb = sizeof device;
    return EnumDisplayDevicesW(nullptr, 0, &device, 0) ? device.DeviceName : L"\\\\.\\DISPLAY1";
}

bool readOperation(uint32_t operation)
{
    return operation == igfx::i2cReadLast || operation == igfx::i2cReadMore || operation == igfx::dpcdRead;
}

// Both kinds of defer become one error, but a refused native address and a refused I2C device stay
// distinct. Replies not listed count as a timeout.
long errorOf(AuxReply reply)
{
    switch (reply) {
    case AuxReply::Ack:
        return igfx::errorNone;
    case AuxReply::Defer:
    case AuxReply::I2cDefer:
        return igfx::errorAuxDefer;
    case AuxReply::Nack:
        return igfx::errorInvalidAuxAddress;
    case AuxReply::I2cNack:
        return igfx::errorInvalidBusDevice;
    default:
        return igfx::errorAuxTimeout;
    }
}

boardsim::AuxRequest sinkRequest(const igfx::AuxRequest& request)
{
    boardsim::AuxRequest sink;
    const bool i2c = request.operation != igfx::dpcdWrite && request.operation != igfx::dpcdRead;
    const bool read = readOperation(request.operation);
    sink.command = i2c ? (read ? AuxCommand::I2cRead : AuxCommand::I2cWrite)
                       : (read ? AuxCommand::NativeRead : AuxCommand::NativeWrite);
    // The 8-bit I2C address has the direction in its lowest bit and the sink takes the 7-bit one:
    // 0xA0 becomes 0x50. DPCD addresses pass unchanged.
    sink.address = i2c ? request.address >> 1 : request.address;
    sink.middleOfTransaction = request.operation == igfx::i2cWriteMore || request.operation == igfx::i2cReadMore;
    if (read)
        sink.readCount = request.count;
    else
        sink.data.assign(request.data, request.data + request.count);
    return sink;
}

} // namespace

SimulatedIgfx::SimulatedIgfx() : m_displays(boardsim::SimulatedDisplays::instance()), m_firstDevice(firstDisplayDevice())
{
    m_displays.addCommand("igfx", [this](const boardsim::ControlInterpreter::Words& words) { return errorCommand(words); });
}

SimulatedIgfx& SimulatedIgfx::instance()
{
    static SimulatedIgfx object;
    return object;
}

std::string SimulatedIgfx::errorCommand(const boardsim::ControlInterpreter::Words& words)
{
    // The words arrive without the leading igfx, so "igfx error 70" gives "error" and "70".
    if (words.size() != 2 || words[0] != "error")
        throw boardsim::CommandError("expected: igfx error <e>");
    m_forced = std::stol(words[1]);
    return {};
}

bool SimulatedIgfx::describe(const std::wstring& deviceName, long index, long* displayId, long* displayType, long* flags)
{
    std::lock_guard<std::mutex> hold(m_displays.lock());
    const auto& outputs = m_displays.outputs();
    if (deviceName != m_firstDevice || index < 0 || static_cast<size_t>(index) >= outputs.size())
        return false;
    const DisplayOutput& output = outputs[static_cast<size_t>(index)];
    *displayId = displayIdBase + static_cast<long>(output.id);
    *displayType = output.displayPort() ? igfx::displayTypeDisplayPort : displayTypeOther;
    *flags = output.attached ? igfx::displayAttached : 0;
    return true;
}

long SimulatedIgfx::request(bool readMethod, igfx::AuxRequest& request)
{
    std::lock_guard<std::mutex> hold(m_displays.lock());
    // A forced error comes before the checks, so even a malformed request uses it up, and it never
    // reaches the sink.
    if (m_forced) {
        const long error = *m_forced;
        m_forced.reset();
        return error;
    }
    // The operation must fit the method: dpcdRead through SetDeviceData ends here.
    if (readMethod != readOperation(request.operation))
        return igfx::errorInvalidOperationType;
    if (request.count < 1 || request.count > 16)
        return igfx::errorInvalidAuxDataSize;
    // Ids below the base are turned away first, because the unsigned subtraction would wrap to a
    // huge output number.
    if (request.displayId < displayIdBase || m_displays.output(request.displayId - displayIdBase) == nullptr)
        return igfx::errorInvalidAuxDevice;
    const boardsim::AuxResult result = m_displays.transact(request.displayId - displayIdBase, sinkRequest(request));
    if (result.reply == AuxReply::Ack)
        std::copy(result.data.begin(), result.data.end(), request.data);
    return errorOf(result.reply);
}

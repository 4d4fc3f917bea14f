/*
 * Simulates one EZ-USB driver device and a list of WinUSB bridge devices, together with the text
 * commands that configure them. Commands reach ezUsbCommand or usbCommand through m_control and
 * change device state. Driver-side calls check a handle, feed written bytes to that device's
 * SimulatedBridge and return the packets it has waiting. Those calls take the board's lock
 * themselves, while the command handlers and private helpers take none. A handle from an open call
 * is needed before any transfer, and listing devices from index 0 is what moves a re-enumerating
 * bridge forward.
 */
#include "SimulatedUsb.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

using Words = boardsim::ControlInterpreter::Words;

// The EZ-USB driver's requests.
constexpr DWORD pipeInformation = 0x222000;
constexpr DWORD getFreePipe = 0x222088;
constexpr DWORD releasePipe = 0x22208C;
constexpr DWORD bulkWrite = 0x222051;
constexpr DWORD bulkRead = 0x22204E;
// Byte offset of the 32-bit pipe count in the pipe information, so that reply needs a buffer of at
// least 16 bytes.
constexpr DWORD pipeCountOffset = 12;
// Handed out by getFreePipe and the one number bulkWrite accepts; the read pipe's number is
// counted from it.
constexpr uint32_t freePipeNumber = 1;

constexpr uint8_t readPipeId = 0x81;
constexpr uint8_t writePipeId = 0x02;
constexpr uint8_t firmwareRequest = 0xA0;
constexpr uint16_t cpuResetAddress = 0xE600;

// Matches the exact lower-case words; anything else throws, so a typing error in a test command is
// not taken as off.
bool switchOf(const std::string& word)
{
    if (word == "on")
        return true;
    if (word == "off")
        return false;
    throw boardsim::CommandError("expected on or off: " + word);
}

// Joins the buffers with ';' between them and none at the end; an empty list gives an empty
// string.
std::string describeCommands(std::vector<boardsim::SimulatedBridge::Bytes> commands)
{
    std::string text;
    for (const auto& command : commands)
        text += (text.empty() ? "" : ";") + boardsim::formatBytes(command);
    return text;
}

// Missing or short input yields 0xFFFFFFFF, which matches neither the write pipe (1) nor a read
// pipe (at most 0x80000000), so the request is refused. The copy avoids assuming that input is
// aligned.
uint32_t pipeArgument(const void* input, DWORD inputSize)
{
    uint32_t pipe = 0xFFFFFFFF;
    if (input != nullptr && inputSize >= sizeof pipe)
        std::memcpy(&pipe, input, sizeof pipe);
    return pipe;
}

// Returns false so a read can return it directly; the error code tells an empty queue from a lost
// device.
bool timedOut()
{
    SetLastError(ERROR_SEM_TIMEOUT);
    return false;
}

} // namespace

SimulatedUsb::SimulatedUsb() : m_control(m_board), m_ezUsb(m_board)
{
    m_control.add("ezusb", [this](const Words& words) { return ezUsbCommand(words); });
    m_control.add("usb", [this](const Words& words) { return usbCommand(words); });
    // Runs after both command words are registered, since the setup text may use either of them.
    runSetupFromEnvironment();
}

// A process that loads a bridge plug-in on its own (the server) gets its devices and board from
// the tests through KAVREL_USBSIM_SETUP: control commands separated by ";", run before the first
// device access.
void SimulatedUsb::runSetupFromEnvironment()
{
    char setup[4096] = {};
    const DWORD length = GetEnvironmentVariableA("KAVREL_USBSIM_SETUP", setup, sizeof setup);
    // The call returns 0 for an unset variable and the needed size when the buffer is too small. A
    // setup of 4095 characters therefore runs, while one of 4096 is skipped whole rather than cut
    // in the middle of a command.
    if (length > 0 && length < sizeof setup)
        m_control.executeAll(std::string(setup, length));
}

SimulatedUsb& SimulatedUsb::instance()
{
    // Built on the first call from any entry point, which is what places the environment's setup
    // before the first device access.
    static SimulatedUsb usb;
    return usb;
}

std::wstring SimulatedUsb::Device::path() const
{
    wchar_t text[256];
    // The product number is part of the path: serial A1 has pid_0002 while unconfigured and
    // pid_0003 once ready. A path listed before the download therefore no longer opens the device
    // afterwards.
    swprintf(text, 256, L"\\\\?\\usb#vid_12b7&pid_%04x#%hs#{22da5ba6-8057-4dbb-95cb-10cf84f9b6d2}",
             product, serial.c_str());
    return text;
}

// Handles the commands both kinds of device share; the caller has already stripped the device's
// own words from arguments. Setters return an empty text, and "silent" with a wrong argument count
// ends in the final throw.
std::string SimulatedUsb::bridgeCommand(boardsim::SimulatedBridge& bridge, const std::string& what,
                                        const Words& arguments)
{
    if (what == "silent" && arguments.size() == 1) {
        bridge.setSilent(switchOf(arguments[0]));
    } else if (what == "speeds") {
        // The given speeds replace the bridge's list as a whole; no words means an empty list.
        std::vector<unsigned> speeds;
        for (const std::string& word : arguments)
            speeds.push_back(static_cast<unsigned>(boardsim::parseDecimal(word)));
        bridge.setSpeeds(speeds);
    } else if (what == "commands") {
        return describeCommands(bridge.takeCommands());
    } else if (what == "selected") {
        return std::to_string(bridge.selectedSpeed());
    } else {
        throw boardsim::CommandError("unknown or incomplete bridge command: " + what);
    }
    return {};
}

std::string SimulatedUsb::ezUsbCommand(const Words& words)
{
    if (words.empty())
        throw boardsim::CommandError("missing arguments");
    const std::string& what = words[0];
    if (what == "present" || what == "absent") {
        m_ezUsb.present = what == "present";
        // Replies left from before the change must not be read after it.
        m_ezUsb.bridge.dropReplies();
        // Forgetting the handle makes it stay invalid even if the device becomes present again;
        // the client has to reopen.
        if (!m_ezUsb.present)
            m_ezUsb.handle = 0;
    } else if (what == "pipes" && words.size() == 2) {
        m_ezUsb.pipes = static_cast<uint32_t>(boardsim::parseDecimal(words[1]));
    } else if (what == "freepipe" && words.size() == 2) {
        m_ezUsb.freePipe = switchOf(words[1]);
    } else {
        // A "pipes" or "freepipe" with the wrong number of words also lands here and is rejected
        // as a bridge command.
        return bridgeCommand(m_ezUsb.bridge, what, Words(words.begin() + 1, words.end()));
    }
    return {};
}

std::string SimulatedUsb::usbCommand(const Words& words)
{
    // Every subcommand but "clear" names a serial in words[1], which the code below reads without
    // checking again.
    if (words.empty() || (words.size() < 2 && words[0] != "clear"))
        throw boardsim::CommandError("missing arguments");
    const std::string& what = words[0];
    if (what == "clear") {
        // The handles point into m_devices, so they go first.
        m_handles.clear();
        m_devices.clear();
        return {};
    }
    if (what == "add") {
        if (words.size() < 3)
            throw boardsim::CommandError("expected: usb add <serial> ready|unconfigured [scans]");
        Device& device = m_devices.emplace_back(words[1], m_board);
        // Only the exact word "ready" gives product 3; any other word gives the unconfigured
        // product 2.
        device.product = words[2] == "ready" ? 3 : 2;
        // Without a fourth word the count stays 0, so the bridge is back at the first listing
        // after its download; -1 keeps it from ever leaving the bus.
        if (words.size() > 3)
            device.loadingScans = words[3] == "never" ? -1 : static_cast<int>(boardsim::parseDecimal(words[3]));
        return {};
    }
    Device& device = deviceNamed(words[1]);
    if (what == "remove") {
        device.present = false;
        // Cancels a pending return; otherwise a later listing would plug the removed device back
        // in.
        device.scansUntilReady = -1;
        device.bridge.dropReplies();
    } else if (what == "controls") {
        return std::exchange(device.controls, {});
    } else {
        return bridgeCommand(device.bridge, what, Words(words.begin() + 2, words.end()));
    }
    return {};
}

// Finds absent devices too, so their logs can still be read. With duplicate serials the one added
// first is used.
SimulatedUsb::Device& SimulatedUsb::deviceNamed(const std::string& serial)
{
    for (Device& device : m_devices)
        if (device.serial == serial)
            return device;
    throw boardsim::CommandError("no such device: " + serial);
}

intptr_t SimulatedUsb::ezUsbOpen()
{
    std::lock_guard<std::mutex> hold(m_board.lock());
    if (!m_ezUsb.present)
        return 0;
    // Opening again replaces the previous handle: after handles 5 and 6 were given out, requests
    // on 5 are refused.
    m_ezUsb.handle = m_nextHandle++;
    return m_ezUsb.handle;
}

void SimulatedUsb::ezUsbClose(intptr_t handle)
{
    std::lock_guard<std::mutex> hold(m_board.lock());
    // A stale handle must not close the one opened after it.
    if (handle == m_ezUsb.handle)
        m_ezUsb.handle = 0;
}

// For both bulk requests input carries the pipe number and output is the data buffer, even when
// writing. The pointer returned must not be null, as it is zeroed before any check.
bool SimulatedUsb::ezUsbRequest(intptr_t handle, DWORD code, const void* input, DWORD inputSize,
                                void* output, DWORD outputSize, DWORD* returned)
{
    std::lock_guard<std::mutex> hold(m_board.lock());
    *returned = 0;
    // The stored handle is 0 while nothing is open, so 0 needs its own test or it would match.
    if (!m_ezUsb.present || handle == 0 || handle != m_ezUsb.handle) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return false;
    }
    // Numbers follow the free pipe by half the pipe count: the default 4 pipes give 1 + 4 / 2 = 3,
    // and 2 pipes give 2.
    const uint32_t readPipe = freePipeNumber + m_ezUsb.pipes / 2;
    auto* out = static_cast<uint8_t*>(output);
    switch (code) {
    case pipeInformation:
        if (outputSize < pipeCountOffset + 4)
            return false;
        // Fields other than the pipe count read as zero.
        std::memset(out, 0, outputSize);
        std::memcpy(out + pipeCountOffset, &m_ezUsb.pipes, 4);
        *returned = outputSize;
        return true;
    case getFreePipe:
        if (!m_ezUsb.freePipe || outputSize < 4)
            return false;
        std::memcpy(out, &freePipeNumber, 4);
        *returned = 4;
        return true;
    // Nothing to undo, because getFreePipe hands out a constant and records no owner.
    case releasePipe:
        return true;
    case bulkWrite:
        if (pipeArgument(input, inputSize) != freePipeNumber)
            return false;
        m_ezUsb.bridge.receive(out, outputSize);
        *returned = outputSize;
        return true;
    case bulkRead: {
        if (pipeArgument(input, inputSize) != readPipe)
            return false;
        const auto packet = m_ezUsb.bridge.nextPacket();
        if (!packet)
            return timedOut();
        // One read returns at most one packet: 64 bytes read into a 16-byte buffer give the first
        // 16, and the rest is not kept here.
        const DWORD count = std::min<DWORD>(outputSize, static_cast<DWORD>(packet->size()));
        std::memcpy(out, packet->data(), count);
        *returned = count;
        return true;
    }
    default:
        SetLastError(ERROR_INVALID_FUNCTION);
        return false;
    }
}

// Counts one device listing; the caller holds the board's lock. A negative count means no return
// is pending.
void SimulatedUsb::enumerationTick()
{
    for (Device& device : m_devices) {
        if (device.scansUntilReady < 0)
            continue;
        // Tests the old value, then decrements. A count of 2 goes 2, 1, 0 over two listings with
        // the device absent, and the third finds 0 and brings it back, leaving -1 so that it is
        // idle again.
        if (device.scansUntilReady-- == 0) {
            device.product = 3;
            device.present = true;
        }
    }
}

bool SimulatedUsb::devicePath(int index, std::wstring* path)
{
    std::lock_guard<std::mutex> hold(m_board.lock());
    // Done before the search, so a device that becomes ready already appears in this listing.
    if (index == 0)
        enumerationTick();
    for (const Device& device : m_devices) {
        // The index counts present devices only, since the decrement is not reached for absent
        // ones. With A absent and B and C present, index 1 passes B and returns C.
        if (device.present && index-- == 0) {
            *path = device.path();
            return true;
        }
    }
    return false;
}

intptr_t SimulatedUsb::open(const std::wstring& path)
{
    std::lock_guard<std::mutex> hold(m_board.lock());
    for (Device& device : m_devices) {
        if (device.present && device.path() == path) {
            // A device may have several handles. The counter starts at 1, which leaves 0 to mean
            // failure.
            m_handles[m_nextHandle] = &device;
            return m_nextHandle++;
        }
    }
    return 0;
}

void SimulatedUsb::close(intptr_t handle)
{
    std::lock_guard<std::mutex> hold(m_board.lock());
    m_handles.erase(handle);
}

// Checks presence at each lookup, so handles fail while the device is off the bus although their
// map entries remain. The caller holds the lock.
SimulatedUsb::Device* SimulatedUsb::deviceOf(intptr_t handle)
{
    const auto found = m_handles.find(handle);
    if (found == m_handles.end() || !found->second->present) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return nullptr;
    }
    return found->second;
}

int SimulatedUsb::queryPipes(intptr_t handle, uint8_t* ids, int capacity)
{
    std::lock_guard<std::mutex> hold(m_board.lock());
    if (deviceOf(handle) == nullptr)
        return 0;
    // A second in pipe, on which the bridge never sends.
    const uint8_t pipes[] = {writePipeId, readPipeId, 0x86};
    // Fills no more than capacity entries but still returns the full count, so a caller can tell
    // that its array was too small.
    for (int i = 0; i < 3 && i < capacity; ++i)
        ids[i] = pipes[i];
    return 3;
}

// Accepts only vendor requests from host to device (type 0x40), logs each one and watches for the
// end of a firmware download.
bool SimulatedUsb::controlTransfer(intptr_t handle, uint8_t requestType, uint8_t request,
                                   uint16_t value, const uint8_t* data, uint16_t length)
{
    std::lock_guard<std::mutex> hold(m_board.lock());
    Device* device = deviceOf(handle);
    if (device == nullptr || requestType != 0x40)
        return false;
    char entry[32];
    // Request 0xA0 to 0xE600 with one byte is logged as "a0:e600:1"; the data itself is not
    // recorded.
    snprintf(entry, sizeof entry, "%02x:%04x:%u", request, value, length);
    device->controls += (device->controls.empty() ? "" : " ") + std::string(entry);
    // The length is tested before data[0] is read, so a transfer without data may pass null.
    const bool resetReleased = request == firmwareRequest && value == cpuResetAddress &&
                               length == 1 && data[0] == 0;
    // The loader's and then the firmware's run: the bridge leaves the bus and comes back ready.
    if (resetReleased && device->product == 2 && device->loadingScans >= 0 &&
        ++device->resetReleases == 2) {
        // From here the handle fails until enumerationTick restores the device with its new
        // product; this transfer itself still succeeds.
        device->present = false;
        device->scansUntilReady = device->loadingScans;
    }
    return true;
}

// The count is zeroed before the handle and pipe are checked, so a refused write reports no bytes
// sent.
bool SimulatedUsb::writePipe(intptr_t handle, uint8_t pipe, const uint8_t* data, ULONG count,
                             ULONG* sent)
{
    std::lock_guard<std::mutex> hold(m_board.lock());
    *sent = 0;
    Device* device = deviceOf(handle);
    if (device == nullptr || pipe != writePipeId)
        return false;
    device->bridge.receive(data, count);
    *sent = count;
    return true;
}

bool SimulatedUsb::readPipe(intptr_t handle, uint8_t pipe, uint8_t* buffer, ULONG count,
                            ULONG* received)
{
    std::lock_guard<std::mutex> hold(m_board.lock());
    *received = 0;
    Device* device = deviceOf(handle);
    if (device == nullptr || pipe != readPipeId)
        return false;
    const auto packet = device->bridge.nextPacket();
    if (!packet)
        return timedOut();
    // As with the EZ-USB read, a buffer shorter than the packet receives only its beginning.
    const ULONG copied = std::min<ULONG>(count, static_cast<ULONG>(packet->size()));
    std::memcpy(buffer, packet->data(), copied);
    *received = copied;
    return true;
}

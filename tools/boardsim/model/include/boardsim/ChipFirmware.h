// The simulated chip's firmware: one request message in, its answer out, whatever front end
// (DDC/CI on the I2C bus, a byte stream) carried the message. Requests are served by handlers
// keyed by their first byte; the built-in ones are
//   0x30 <addr>                                device id: 0x30 and the id's characters
//   0x46 A (A address bytes, N)...             register read: 0x46 and the N bytes of each register
//   0x47 A (A address bytes, N, N bytes)...    register write: 0x0C
//   0x07 0x09 0x0A 0x11 0x12 0x1D 0x20 0x54 ... control requests: 0x0C
//   0x06 0x07 0x50 0x51                         fixed-width register requests (RegisterFirmware.h)
//   0x07 0x22 0x03                             the default reset's restart: no answer (ResetFirmware.h)
// over a byte-addressed register file (a register of N bytes at X holds bytes X .. X + N - 1,
// most significant first). Further requests join with `setHandler`. Not thread-safe: the
// Board's lock guards it, as it guards every front end.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace boardsim {

class RamFirmware;

class ChipFirmware {
public:
    using Bytes = std::vector<uint8_t>;
    // A request's answer; empty when the request is malformed (no answer goes out).
    using Handler = std::function<Bytes(const Bytes& message)>;

    ChipFirmware();
    ~ChipFirmware();
    ChipFirmware(const ChipFirmware&) = delete;
    ChipFirmware& operator=(const ChipFirmware&) = delete;

    // The answer to one message; empty when no handler knows the request or it refuses it.
    Bytes answer(const Bytes& message);
    // Serves requests starting with `request` from now on (replacing any earlier handler).
    void setHandler(uint8_t request, Handler handler);
    // The handler serving `request` now; empty when none does.
    Handler handler(uint8_t request) const;

    // What happens to the answers of the next requests, whatever front end carries them: a
    // NAK (0x0B), one byte too many, the first byte changed, or the second (a read's address
    // echo) changed; the first `passing` answers go out whole.
    enum class Fault { none, nak, wrongLength, wrongFirst, wrongEcho };
    void injectFault(Fault fault, unsigned count, unsigned passing = 0);
    // Every message received, byte for byte and in order, since the last clear.
    const std::vector<Bytes>& received() const { return m_received; }
    void clearReceived() { m_received.clear(); }

    void setId(std::string id) { m_id = std::move(id); }
    const std::string& id() const { return m_id; }
    void setRegisters(uint32_t address, const Bytes& values);
    Bytes registers(uint32_t address, size_t count) const;
    // The RAM, address spaces and NVRAM with their requests (RamFirmware.h).
    RamFirmware& memory() { return *m_memory; }

    // Register bytes kept by another object (an indexed register's data register).
    class RegisterWindow {
    public:
        virtual ~RegisterWindow() = default;
        virtual bool holds(uint32_t address) const = 0;
        virtual uint8_t get(uint32_t address) const = 0;
        virtual void set(uint32_t address, uint8_t value) = 0;
    };
    void setRegisterWindow(std::shared_ptr<RegisterWindow> window) { m_window = std::move(window); }
    const RegisterWindow* registerWindow() const { return m_window.get(); }

    static constexpr uint8_t kWriteDone = 0x0C;
    static constexpr uint8_t kNak = 0x0B;

private:
    Bytes deviceId(const Bytes& message) const;
    Bytes registerRequest(const Bytes& message);

    std::string m_id = "KAVREL-SIM";
    std::map<uint32_t, uint8_t> m_registers;
    std::shared_ptr<RegisterWindow> m_window;
    std::map<uint8_t, Handler> m_handlers;
    std::vector<Bytes> m_received;
    Fault m_fault = Fault::none;
    unsigned m_faultCount = 0;
    unsigned m_faultPassing = 0;
    std::unique_ptr<RamFirmware> m_memory;
};

} // namespace boardsim

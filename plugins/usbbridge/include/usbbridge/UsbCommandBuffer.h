// The command buffer a host sends to the bridge in one bulk transfer: a 16-bit length (high
// byte first), a command code and its payload. Built on the stack; appends never allocate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace CKavrel {

enum class BridgeCommand : uint8_t {
    I2cSequence = 0,
    SpeedQuery = 1,
    SpeedSelect = 2,
    DdcRead = 3,
};

class UsbCommandBuffer {
public:
    static constexpr size_t capacity = 16384;
    static constexpr size_t maxTokenCount = 63;

    // Starts a command: the used count becomes 3 (length field and code).
    void begin(BridgeCommand command);
    // Each append checks for room first and throws EUSB(4), appending nothing, when short.
    void appendByte(uint8_t value);
    void appendStart();
    void appendStop();
    void appendWrite(const uint8_t* bytes, size_t count);
    void appendRead(size_t count);
    // Writes the length field; the used count is then what goes out.
    void finish();

    const uint8_t* data() const { return m_bytes; }
    size_t size() const { return m_used; }

private:
    void requireRoom(size_t count) const;

    uint8_t m_bytes[capacity];
    uint32_t m_used = 0;
};

} // namespace CKavrel

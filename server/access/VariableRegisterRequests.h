// The board's variable register requests: 0x46 reads and 0x47 writes of several registers
// in one message, packed into as few messages as the messenger's size limits allow.
//
//   read    0x46 A (A address bytes, N)...              reply 0x46 (N bytes)...
//   write   0x47 A (A address bytes, N, N bytes)...     reply 0x0C
//
// A is the number of address bytes of every register of the message, N a register's byte
// count; addresses and values go most significant byte first.
#pragma once

#include <cstdint>
#include <vector>

namespace CKavrel {

struct RegisterSlot {
    uint32_t address = 0;
    uint32_t byteCount = 0; // BitSize / 8, rounded up
    uint32_t value = 0;     // writes only
};

using RequestBytes = std::vector<uint8_t>;

struct RequestLimits {
    long maxSend = 0;
    long maxReceive = 0; // reads only
};

class VariableRegisterRequests {
public:
    enum class Kind : uint8_t { read = 0x46, write = 0x47 };

    // `addressBytes` is the width asked for so far ("MaxAddressByteNum"); it grows to the
    // widest address met and never shrinks.
    VariableRegisterRequests(Kind kind, RequestLimits limits, uint32_t addressBytes);

    // Adds the register to the pending message, closing that message first when the register
    // would make it exceed a limit. Throws ERegAccessor "The message size is over maximum" for a
    // register that exceeds a limit on its own.
    void add(const RegisterSlot& slot);
    // Every message built, the pending one closed.
    std::vector<RequestBytes> finish();
    uint32_t addressBytes() const { return m_addressBytes; }

    // The bytes an address needs: 1 for 0..0xFF, 2 up to 0xFFFF, ...
    static uint32_t bytesFor(uint32_t address);
    // The values of a read reply, by walking its request; ERegAccessor on a reply that is no
    // register read reply, E_INVALIDARG on one too short for the request.
    static std::vector<uint32_t> readValues(const RequestBytes& request, const RequestBytes& reply);

private:
    bool fits(const std::vector<RegisterSlot>& slots) const;
    void close();

    Kind m_kind;
    RequestLimits m_limits;
    uint32_t m_addressBytes;
    std::vector<RegisterSlot> m_pending;
    std::vector<RequestBytes> m_requests;
};

} // namespace CKavrel

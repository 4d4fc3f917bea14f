// The byte arrays of the board protocol as the flash exchanges build and judge them: requests
// of one VARIANT per byte with the types the board expects, replies read through the low byte
// of each element, and the check of an acknowledgement (exactly one element 0x0C).
#pragma once

#include "FlashImage.h"
#include "RegisterRequests.h"

#include <kcl/VariantArray.h>

#include <comdef.h>

#include <functional>
#include <memory>
#include <vector>

namespace CKavrel {

using ArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// A request, one element per byte, in the order added.
class BoardRequest {
public:
    BoardRequest& i4(long value);
    BoardRequest& ui1(uint8_t value);
    BoardRequest& ui2(uint16_t value);
    BoardRequest& bytes(const FlashBytes& values); // VT_UI1 each
    // Big-endian: the low `count` bytes of `value`, most significant first, VT_UI1 each.
    BoardRequest& field(uint32_t value, int count);
    // A new array with lower bound 0.
    ArrayHolder array() const;
    size_t size() const { return m_values.size(); }
    // The low byte of every element.
    FlashBytes lowBytes() const;

private:
    std::vector<_variant_t> m_values;
};

// The low byte of every element; E_INVALIDARG for an array that is not of VARIANTs.
FlashBytes replyBytes(SAFEARRAY* reply);

// The request through the exchange (one request to the board and its reply, RegisterRequests.h);
// the reply as it came, or its bytes.
ArrayHolder exchangeArray(const BoardExchange& exchange, const BoardRequest& request);
FlashBytes exchangeBytes(const BoardExchange& exchange, const BoardRequest& request);

// How an acknowledgement is judged, and the errors that tell a failed one.
struct AckCheck {
    // false: any byte but 0x0C is a refusal; true: only 0x0B is, any other is unexpected.
    bool onlyNakRefuses = false;
    void (*unexpectedReply)() = nullptr; // default ECommonCommandImp "Unexpected command reply"
    void (*refused)(uint8_t received) = nullptr; // default "ACK not received from the board"
};

void checkAck(const FlashBytes& reply, const AckCheck& check = {});

// The errors of the board commands, thrown.
[[noreturn]] void unexpectedCommandReply();
[[noreturn]] void ackNotReceived();

} // namespace CKavrel

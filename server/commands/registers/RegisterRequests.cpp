/*
 * Builds the byte requests that read or write one register on the board, sends them through an
 * exchange function, and checks the replies. The public functions choose code and width, and the
 * helpers lay out the bytes and wrap them as a VARIANT array. A read tests length and echo before
 * it decodes the value, while a write hands its reply to checkAcknowledgement. How the bytes
 * travel is left to the exchange function; the two made here capture raw pointers, so the command
 * or messenger and the transaction must outlive them.
 */
#include "RegisterRequests.h"

#include "ChainLinks.h"
#include "CommandErrors.h"
#include "GenericCommandFeatureDefImp.h"

#include <kcl/VariantArray.h>

#include <memory>
#include <vector>

namespace CKavrel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using HeldArray = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

constexpr std::uint8_t kReadVariable = 0x46;
constexpr std::uint8_t kWriteVariable = 0x47;
constexpr std::uint8_t kReadFixed16 = 0x06;
constexpr std::uint8_t kWriteFixed16 = 0x07;
constexpr std::uint8_t kReadFixed32 = 0x50;
constexpr std::uint8_t kWriteFixed32 = 0x51;
// Used twice in a request: sent as a byte of its own, and as the number of address bytes that
// follow it.
constexpr std::uint8_t kVariableAddressBytes = 3;

// `count` bytes of the value, most significant first.
void appendBigEndian(Bytes& bytes, std::uint32_t value, unsigned count)
{
    // The test comes before the decrement, so the unsigned index runs from count - 1 down to 0 and
    // a count of 0 adds nothing. Higher bytes are dropped: 0x12345 with count 2 gives 23 45.
    for (unsigned i = count; i-- > 0;)
        bytes.push_back(static_cast<std::uint8_t>(i < 4 ? value >> (8 * i) : 0));
}

SAFEARRAY* requestOf(const Bytes& bytes)
{
    // The finished array passes to the caller, who has to destroy it; the callers here put it in a
    // HeldArray at once.
    kcl::detail::NewVariantArray request(static_cast<long>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        VARIANT& element = request.elements()[i];
        if (i == 0) {
            V_VT(&element) = VT_I4;
            V_I4(&element) = bytes[i];
        } else {
            V_VT(&element) = VT_UI1;
            V_UI1(&element) = bytes[i];
        }
    }
    return request.release();
}

std::uint8_t lowByte(const VARIANT& element)
{
    _variant_t number;
    // Any type that converts to VT_I4 is accepted, and the mask then keeps its low byte: -1
    // becomes 0xFF.
    if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(&element), 0, VT_I4)))
        throw ECommonCommandImp(errors::commandUnexpectedReply);
    return static_cast<std::uint8_t>(V_I4(&number) & 0xFF);
}

// The reply's bytes.
Bytes exchangeBytes(const BoardExchange& exchange, const Bytes& request)
{
    const HeldArray message(requestOf(request));
    const HeldArray reply(exchange(message.get()));
    Bytes bytes;
    // A null reply counts as no bytes, which the length checks of the read functions then refuse.
    if (!reply)
        return bytes;
    const kcl::detail::VariantArrayReader elements(reply.get());
    for (long i = 0; i < elements.count(); ++i)
        bytes.push_back(lowByte(elements.at(i)));
    return bytes;
}

[[noreturn]] void unexpectedReply()
{
    throw ECommonCommandImp(errors::commandUnexpectedReply);
}

// Bytes first .. first + count - 1 of the reply, most significant first.
std::uint32_t valueAt(const Bytes& reply, size_t first, size_t count)
{
    // The caller must have checked the reply's length, as the indexing here does not. A count of 0
    // gives 0.
    std::uint32_t value = 0;
    for (size_t i = first; i < first + count; ++i)
        value = (value << 8) | reply[i];
    return value;
}

// A fixed read: the request byte, the address of `width` bytes; the reply echoes the address
// after a byte of any value and carries the value of `width` bytes.
std::uint32_t readFixed(const BoardExchange& exchange, std::uint8_t code, std::uint32_t address, unsigned width)
{
    // The braces make a vector holding the code as its one element; parentheses would take it as a
    // size.
    Bytes request{code};
    appendBigEndian(request, address, width);
    const Bytes reply = exchangeBytes(exchange, request);
    // Tested before the echo and the value are indexed: 5 bytes for width 2, 9 for width 4.
    if (reply.size() != 1 + 2 * width)
        unexpectedReply();
    // Compared from element 1 on both sides, so the reply's first byte plays no part.
    if (!std::equal(request.begin() + 1, request.end(), reply.begin() + 1))
        unexpectedReply();
    return valueAt(reply, 1 + width, width);
}

void writeFixed(const BoardExchange& exchange, std::uint8_t code, std::uint32_t address, std::uint32_t value,
                unsigned width)
{
    // Code 0x07, address 0x1234 and value 0xABCD at width 2 go out as 07 12 34 AB CD.
    Bytes request{code};
    appendBigEndian(request, address, width);
    appendBigEndian(request, value, width);
    const HeldArray message(requestOf(request));
    const HeldArray reply(exchange(message.get()));
    CommonCommandImp::checkAcknowledgement(reply.get());
}

void checkByteCount(std::uint32_t byteCount)
{
    // The value is held in 32 bits, so four bytes are the most it can carry; 0 is let through.
    if (byteCount > 4)
        throw kcl::Exception::invalidParameter();
}

Bytes variableHead(std::uint8_t code, std::uint32_t address, std::uint32_t byteCount)
{
    // A read of 2 bytes at 0x012345 gives 46 03 01 23 45 02; a write appends its value after this.
    Bytes request{code, kVariableAddressBytes};
    appendBigEndian(request, address, kVariableAddressBytes);
    request.push_back(static_cast<std::uint8_t>(byteCount));
    return request;
}

} // namespace

BoardExchange commandExchange(GenericCommandFeatureDefImp* command, IKV_Transaction* transaction)
{
    return [command, transaction](SAFEARRAY* request) {
        return CommonCommandImp::exchange(command, transaction, request);
    };
}

BoardExchange messengerExchange(IKV_Messenger* messenger, IKV_Transaction* transaction, long timeout)
{
    return [messenger, transaction, timeout](SAFEARRAY* request) {
        // A failed send raises before anything is received. Both calls are given the full time
        // limit rather than sharing one.
        chain::check(messenger->SendMessage(transaction, timeout, request), messenger, IID_IKV_Messenger);
        SAFEARRAY* reply = nullptr;
        chain::check(messenger->ReceiveMessage(transaction, timeout, &reply), messenger, IID_IKV_Messenger);
        return reply;
    };
}

std::uint32_t readFixed16(const BoardExchange& exchange, std::uint32_t address)
{
    return readFixed(exchange, kReadFixed16, address, 2);
}

std::uint32_t readFixed32(const BoardExchange& exchange, std::uint32_t address)
{
    return readFixed(exchange, kReadFixed32, address, 4);
}

std::uint32_t readVariable(const BoardExchange& exchange, std::uint32_t address, std::uint32_t byteCount)
{
    checkByteCount(byteCount);
    const Bytes reply = exchangeBytes(exchange, variableHead(kReadVariable, address, byteCount));
    // The length is tested first, so element 0 exists when it is compared. For a byte count of 0
    // the echo alone is a valid reply, and the value is 0.
    if (reply.size() != byteCount + 1 || reply[0] != kReadVariable)
        unexpectedReply();
    return valueAt(reply, 1, byteCount);
}

void writeFixed16(const BoardExchange& exchange, std::uint32_t address, std::uint32_t value)
{
    writeFixed(exchange, kWriteFixed16, address, value, 2);
}

void writeFixed32(const BoardExchange& exchange, std::uint32_t address, std::uint32_t value)
{
    writeFixed(exchange, kWriteFixed32, address, value, 4);
}

void writeVariable(const BoardExchange& exchange, std::uint32_t address, std::uint32_t byteCount, std::uint32_t value)
{
    // Checked before the request is built, so a refused count sends nothing to the board.
    checkByteCount(byteCount);
    Bytes request = variableHead(kWriteVariable, address, byteCount);
    appendBigEndian(request, value, byteCount);
    const HeldArray message(requestOf(request));
    const HeldArray reply(exchange(message.get()));
    CommonCommandImp::checkAcknowledgement(reply.get());
}

} // namespace CKavrel

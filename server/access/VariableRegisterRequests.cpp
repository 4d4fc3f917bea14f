/*
 * Packs register slots into request messages and cuts read replies back into values. add()
 * collects slots in a pending list that fits() measures; when a slot would pass a limit, close()
 * turns the list into bytes and the slot starts the next message. finish() closes the last message
 * and hands the messages over. readValues() needs the request as well, because the reply holds the
 * values without their addresses or lengths.
 */
#include "VariableRegisterRequests.h"

#include "AccessErrors.h"

#include <comdef.h>

namespace CKavrel {
namespace {

void appendBigEndian(RequestBytes& bytes, uint32_t value, uint32_t count)
{
    // Bytes past the fourth are written as 0, since shifting a uint32_t by 32 or more is
    // undefined. Value 0x12 with count 3 gives 00 00 12.
    for (uint32_t i = count; i-- > 0;)
        bytes.push_back(static_cast<uint8_t>(i < 4 ? value >> (8 * i) : 0));
}

} // namespace

VariableRegisterRequests::VariableRegisterRequests(Kind kind, RequestLimits limits, uint32_t addressBytes)
    : m_kind(kind), m_limits(limits), m_addressBytes(addressBytes)
{
}

uint32_t VariableRegisterRequests::bytesFor(uint32_t address)
{
    uint32_t count = 1;
    for (uint32_t rest = address >> 8; rest != 0; rest >>= 8)
        ++count;
    return count;
}

bool VariableRegisterRequests::fits(const std::vector<RegisterSlot>& slots) const
{
    // A read of 0x12 (one byte) and 0x1234 (two bytes) at width 2 counts 2 + 3 + 3 = 8 bytes to
    // send and 2 + 1 + 2 = 5 to receive.
    long request = 2;
    long reply = 2;
    for (const RegisterSlot& slot : slots) {
        request += static_cast<long>(m_addressBytes + 1);
        reply += static_cast<long>(slot.byteCount);
        if (m_kind == Kind::write)
            request += static_cast<long>(slot.byteCount);
    }
    return request <= m_limits.maxSend && (m_kind == Kind::write || reply <= m_limits.maxReceive);
}

void VariableRegisterRequests::add(const RegisterSlot& slot)
{
    const uint32_t needed = bytesFor(slot.address);
    if (needed > m_addressBytes)
        m_addressBytes = needed;
    // A register that no message can carry is refused before anything is sent.
    if (!fits({slot}))
        throw ERegAccessor(errors::regAccessorTooLarge, L": register at 0x%X", slot.address);
    m_pending.push_back(slot);
    if (fits(m_pending))
        return;
    m_pending.pop_back();
    close();
    m_pending.push_back(slot);
}

void VariableRegisterRequests::close()
{
    if (m_pending.empty())
        return;
    RequestBytes request{static_cast<uint8_t>(m_kind), static_cast<uint8_t>(m_addressBytes)};
    for (const RegisterSlot& slot : m_pending) {
        appendBigEndian(request, slot.address, m_addressBytes);
        request.push_back(static_cast<uint8_t>(slot.byteCount));
        if (m_kind == Kind::write)
            appendBigEndian(request, slot.value, slot.byteCount);
    }
    m_requests.push_back(std::move(request));
    m_pending.clear();
}

std::vector<RequestBytes> VariableRegisterRequests::finish()
{
    close();
    return std::move(m_requests);
}

std::vector<uint32_t> VariableRegisterRequests::readValues(const RequestBytes& request, const RequestBytes& reply)
{
    if (reply.size() < 2 || reply[0] != static_cast<uint8_t>(Kind::read))
        throw ERegAccessor(errors::regAccessorUnexpectedReply);
    if (request.size() < 2)
        throw ERegAccessor(errors::regAccessorInternal, L"%s", L"Variable register read byte array size less than 2");
    const size_t addressBytes = request[1];
    std::vector<uint32_t> values;
    size_t position = 2;
    // Skips the leading 0x46. Request 46 02 00 12 01 12 34 02 with reply 46 5A AB CD gives 0x5A
    // and 0xABCD.
    size_t replyPosition = 1;
    while (position < request.size()) {
        position += addressBytes;
        if (position >= request.size())
            _com_issue_error(E_INVALIDARG);
        const size_t count = request[position++];
        if (replyPosition + count > reply.size())
            _com_issue_error(E_INVALIDARG);
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value = (value << 8) | reply[replyPosition++];
        values.push_back(value);
    }
    return values;
}

} // namespace CKavrel

/*
 * Builds requests as lists of typed VARIANTs, turns them into SAFEARRAYs for an exchange and
 * reduces replies to plain bytes that checkAck can judge. A BoardRequest keeps its elements and
 * array() copies them, so a request can still be measured or extended afterwards. Arrays are held
 * by ArrayHolder, which also frees them when an error is thrown.
 */
#include "BoardBytes.h"

#include "CommandErrors.h"

namespace CKavrel {

BoardRequest& BoardRequest::i4(long value)
{
    m_values.emplace_back(value, VT_I4);
    return *this;
}

BoardRequest& BoardRequest::ui1(uint8_t value)
{
    m_values.emplace_back(value);
    return *this;
}

BoardRequest& BoardRequest::ui2(uint16_t value)
{
    _variant_t element;
    V_VT(&element) = VT_UI2;
    V_UI2(&element) = value;
    m_values.push_back(element);
    return *this;
}

BoardRequest& BoardRequest::bytes(const FlashBytes& values)
{
    for (const uint8_t value : values)
        ui1(value);
    return *this;
}

// The count may be 1 to 4. field(0x012345, 3) adds 01, 23 and 45; bytes of the value above the
// count are dropped without an error.
BoardRequest& BoardRequest::field(uint32_t value, int count)
{
    for (int shift = 8 * (count - 1); shift >= 0; shift -= 8)
        ui1(static_cast<uint8_t>(value >> shift));
    return *this;
}

ArrayHolder BoardRequest::array() const
{
    kcl::detail::NewVariantArray array(static_cast<long>(m_values.size()));
    for (size_t i = 0; i < m_values.size(); ++i) {
        const HRESULT hr = VariantCopy(&array.elements()[i], const_cast<VARIANT*>(static_cast<const VARIANT*>(&m_values[i])));
        if (FAILED(hr))
            _com_issue_error(hr);
    }
    return ArrayHolder(array.release());
}

FlashBytes BoardRequest::lowBytes() const
{
    FlashBytes bytes;
    for (const _variant_t& value : m_values)
        bytes.push_back(kcl::detail::toByte(value));
    return bytes;
}

FlashBytes replyBytes(SAFEARRAY* reply)
{
    const kcl::detail::VariantArrayReader elements(reply);
    FlashBytes bytes;
    bytes.reserve(static_cast<size_t>(elements.count()));
    for (long i = 0; i < elements.count(); ++i)
        bytes.push_back(kcl::detail::toByte(elements.at(i)));
    return bytes;
}

ArrayHolder exchangeArray(const BoardExchange& exchange, const BoardRequest& request)
{
    // The holder keeps the request array alive during the call, since the exchange gets only a
    // bare pointer.
    const ArrayHolder sent = request.array();
    return ArrayHolder(exchange(sent.get()));
}

FlashBytes exchangeBytes(const BoardExchange& exchange, const BoardRequest& request)
{
    const ArrayHolder reply = exchangeArray(exchange, request);
    return replyBytes(reply.get());
}

void unexpectedCommandReply()
{
    throw ECommonCommandImp(errors::commandUnexpectedReply);
}

void ackNotReceived()
{
    throw ECommonCommandImp(errors::commandNoAck);
}

void checkAck(const FlashBytes& reply, const AckCheck& check)
{
    // Does not return: a handler that comes back is followed by the default throw. The read of
    // reply[0] below relies on this, as a size other than 1 ends here.
    const auto unexpected = [&] {
        if (check.unexpectedReply)
            check.unexpectedReply();
        unexpectedCommandReply();
    };
    if (reply.size() != 1)
        unexpected();
    const uint8_t received = reply[0];
    if (received == 0x0C)
        return;
    // A reply of 0x15 is unexpected when onlyNakRefuses is set; otherwise it counts as a refusal
    // and is passed to the handler.
    if (check.onlyNakRefuses && received != 0x0B)
        unexpected();
    if (check.refused)
        check.refused(received);
    ackNotReceived();
}

} // namespace CKavrel

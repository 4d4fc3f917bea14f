/*
 * Sends and receives DDC/CI messages through a plug-in. Send wraps the payload in a frame for the
 * address held in the connection property I2CAddress; Receive collects a raw reply, puts the
 * virtual host address in front and lets replyPayload check and unwrap it. The messenger calls
 * forward to these two. Frequency and address are kept as decimal text in the connection
 * properties, which is how an address from SetI2CAddress reaches a later Send.
 */
#include "PluginDDCImp.h"

#include "PluginI2CImp.h"

#include "ComOperation.h"

#include <kcl/Conversions.h>

namespace CKavrel {
namespace {

// The largest payload, 127 bytes, plus four: virtual host address, source address, length byte and
// checksum.
constexpr int kReplyBufferBytes = 131;
constexpr long kMaxMessageSize = 127;

} // namespace

ztk::auto_ptr<ztk::buffer> PluginDDCImp::replyPayload(const unsigned char* frame, int length)
{
    // A frame has four bytes besides its payload, and its length byte is 0x80 plus the payload
    // size: length - 4 + 128 is length + 124. A 3-byte payload makes 7 bytes and needs 131 (0x83)
    // here; an empty one makes 4 and needs 0x80.
    if (length < 4 || frame[2] != static_cast<unsigned char>(length + 124))
        throw EDDC2BI(errors::ddc2biInvalidMessage);
    // XOR over all bytes but the last: 50 6E 80 gives BE, so the empty reply 50 6E 80 BE passes
    // and yields a buffer of no bytes.
    unsigned char checksum = 0;
    for (int i = 0; i < length - 1; ++i)
        checksum ^= frame[i];
    if (checksum != frame[length - 1])
        throw EDDC2BI(errors::ddc2biInvalidMessage);
    return ztk::auto_ptr<ztk::buffer>(new ztk::buffer(frame + 3, static_cast<unsigned long>(length - 4)));
}

STDMETHODIMP PluginDDCImp::Send(IKV_Transaction* transaction, SAFEARRAY* message)
{
    return comOperation(IID_IKV_DDC, [&] {
        requireArgument(transaction);
        const ztk::auto_ptr<ztk::buffer> payload = bytesOf(message);
        const TransactionText text = describeTransaction(transaction);
        const _bstr_t name = connectionName();
        traceLine(2, L"[plugin DDC write %s]: attempt to write %d bytes, transaction id %d (%s):",
                  static_cast<const wchar_t*>(name), static_cast<int>(payload->size()), text.id, text.name.c_str());
        checkTransaction(transaction);
        // Bit 0 of an i2c address byte is the read/write flag, and clear means write: a stored
        // 0x6F is framed as 0x6E.
        const long address = kcl::toSigned32(getConnectionProperty(L"I2CAddress")) & ~1L;
        const ztk::auto_ptr<ztk::buffer> frame = buildFrame(*payload, static_cast<int>(address));
        // The plug-in addresses the device itself: the address byte only enters the checksum.
        transfer([&] { proxy()->ddcSend(connection(), frame->data() + 1, static_cast<int>(frame->size()) - 1); });
        traceLine(1, L"[plugin DDC write %s]: successfully written: %s", static_cast<const wchar_t*>(name),
                  kcl::toHexList(frame->data(), static_cast<int>(frame->size())).c_str());
        report(kDumpSent, message);
    });
}

STDMETHODIMP PluginDDCImp::Receive(IKV_Transaction* transaction, SAFEARRAY** message)
{
    return comOperation(IID_IKV_DDC, [&] {
        requireArgument(transaction);
        requireArgument(message);
        const TransactionText text = describeTransaction(transaction);
        const _bstr_t name = connectionName();
        traceLine(2, L"[plugin DDC read: %s]: attempt to read a message with transaction id %d (%s)",
                  static_cast<const wchar_t*>(name), text.id, text.name.c_str());
        checkTransaction(transaction);
        unsigned char frame[kReplyBufferBytes] = {};
        int received = 0;
        // The plug-in fills from index 1, leaving index 0 for the virtual host address, which it
        // does not deliver.
        transfer([&] { proxy()->ddcReceive(connection(), frame + 1, kReplyBufferBytes - 1, received); });
        // A count beyond the buffer the plug-in was given cannot be a reply.
        if (received < 0 || received > kReplyBufferBytes - 1)
            throw EDDC2BI(errors::ddc2biInvalidMessage);
        // The reply's checksum includes this byte, so it must be in place before replyPayload
        // runs. A count of 0 becomes a length of 1, which replyPayload refuses as too short.
        frame[0] = 0x50;
        const int length = received + 1;
        const ztk::auto_ptr<ztk::buffer> payload = replyPayload(frame, length);
        traceLine(1, L"[plugin DDC read: %s] received message %s", static_cast<const wchar_t*>(name),
                  kcl::toHexList(frame, length).c_str());
        *message = arrayOf(payload->data(), static_cast<int>(payload->size()));
    });
}

STDMETHODIMP PluginDDCImp::SendMessage(IKV_Transaction* transaction, long, SAFEARRAY* message)
{
    // Send has its own comOperation and checks, so its result is passed straight on.
    return Send(transaction, message);
}

STDMETHODIMP PluginDDCImp::ReceiveMessage(IKV_Transaction* transaction, long, SAFEARRAY** message)
{
    return Receive(transaction, message);
}

STDMETHODIMP PluginDDCImp::MaxSendSize(long* size)
{
    return comOperation(IID_IKV_DDC, [&] {
        requireArgument(size);
        *size = kMaxMessageSize;
    });
}

STDMETHODIMP PluginDDCImp::MaxReceiveSize(long* size)
{
    return comOperation(IID_IKV_DDC, [&] {
        requireArgument(size);
        *size = kMaxMessageSize;
    });
}

STDMETHODIMP PluginDDCImp::SetFrequency(IKV_Transaction* transaction, long frequency)
{
    return comOperation(IID_IKV_DDC, [&] {
        checkTransaction(transaction);
        setConnectionProperty(L"Frequency", kcl::toDecimalWString(static_cast<unsigned long>(frequency)));
    });
}

STDMETHODIMP PluginDDCImp::SetI2CAddress(IKV_Transaction* transaction, long address)
{
    return comOperation(IID_IKV_DDC, [&] {
        checkTransaction(transaction);
        // Seen as unsigned, a negative address turns into a huge number, so one comparison refuses
        // both -1 and 256. An odd address is stored as given; Send clears its low bit.
        if (static_cast<unsigned long>(address) > 255)
            throw EDDC(errors::ddcInvalidAddress);
        setConnectionProperty(L"I2CAddress", kcl::toDecimalWString(static_cast<unsigned long>(address)));
    });
}

STDMETHODIMP PluginDDCImp::SetChecksumAlgorithm(IKV_Transaction*, long)
{
    return comOperation(IID_IKV_DDC, [&] { throw EDDC(errors::ddcInvalidChecksumAlgorithm); });
}

STDMETHODIMP PluginDDCImp::Frequency(long* frequency)
{
    return comOperation(IID_IKV_DDC, [&] {
        requireArgument(frequency);
        *frequency = numericConnectionProperty(*this, isConnected(), L"Frequency");
    });
}

STDMETHODIMP PluginDDCImp::I2CAddress(long* address)
{
    return comOperation(IID_IKV_DDC, [&] {
        requireArgument(address);
        *address = numericConnectionProperty(*this, isConnected(), L"I2CAddress");
    });
}

STDMETHODIMP PluginDDCImp::ChecksumAlgorithm(long* algorithm)
{
    // The value stays at its initial 1, because SetChecksumAlgorithm refuses every request.
    return comOperation(IID_IKV_DDC, [&] {
        requireArgument(algorithm);
        *algorithm = m_checksumAlgorithm;
    });
}

} // namespace CKavrel

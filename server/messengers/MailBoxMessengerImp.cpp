/*
 * Carries a request and its reply through fixed offsets of one memory block, using the accessor
 * and base address that Connect stores. SendMessage writes fields through write, and
 * ReceiveMessage takes whole snapshots through readBlock until the state word reads 3. The two are
 * tied by that word: a send puts it to 1, so a receive that follows cannot mistake the previous
 * reply for the new one. Both hold the feature lock for their whole run, so within one link a send
 * and a receive do not interleave.
 */
#include "MailBoxMessengerImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"

#include <kcl/PreciseTime.h>
#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <cwchar>
#include <memory>

namespace CKavrel {
namespace {

using Array = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// The block's layout.
constexpr long kBlockSize = 188;
// Byte offsets from the mailbox address. The two 64-byte payload fields are adjacent: the
// request's covers 36 to 99, the reply's 100 to 163.
constexpr unsigned long kRequestFlag = 0;
constexpr unsigned long kRequestHeader = 4;
constexpr unsigned long kReplyHeader = 12;
constexpr unsigned long kState = 28;
constexpr unsigned long kRequestPayload = 36;
constexpr unsigned long kReplyPayload = 100;
constexpr unsigned long kReplyReady = 3;
constexpr DWORD kPollMs = 50;

// "0x1F000" or "0X1F000" is hexadecimal, anything else signed decimal (no number: 0).
unsigned long mailboxAddress(const wchar_t* text)
{
    // "0x1F000" gives 126976 and "4096" gives 4096. A decimal above 2147483647 is capped there by
    // wcstol, so higher addresses have to be written in hexadecimal.
    if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        return std::wcstoul(text + 2, nullptr, 16);
    return static_cast<unsigned long>(std::wcstol(text, nullptr, 10));
}

// The word 1 as four VT_UI1 bytes.
Array wordOne()
{
    // The lowest byte comes first (1, 0, 0, 0), the same order in which wordAt puts a word
    // together.
    kcl::detail::NewVariantArray bytes(4);
    for (long i = 0; i < 4; ++i) {
        V_VT(&bytes.elements()[i]) = VT_UI1;
        V_UI1(&bytes.elements()[i]) = i == 0 ? 1 : 0;
    }
    return Array(bytes.release());
}

// Lowest byte first: 3, 0, 0, 0 gives 3. The top byte is widened before its shift because 128 or
// more shifted by 24 does not fit a signed int. The caller keeps offset + 3 inside the block.
unsigned long wordAt(const std::vector<unsigned char>& block, unsigned long offset)
{
    return block[offset] | (block[offset + 1] << 8) | (block[offset + 2] << 16) |
           (static_cast<unsigned long>(block[offset + 3]) << 24);
}

} // namespace

// A call on a connected link succeeds without reading anything, so a changed "MailboxAddress"
// counts only after Disconnect and a new Connect. The connected flag is set last; a failure on the
// way leaves it unset.
STDMETHODIMP MailBoxMessengerImp::Connect()
{
    return comOperation(CLSID_MailBoxMessenger, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        const IKV_ElectronicComponentFeaturePtr inner = chain::dependency(this, component());
        if (!chain::isConnected(inner))
            throw MailBoxError(errors::mailBoxInnerNotConnected);
        IKV_MemoryAccessorPtr accessor = chain::innerInterface<IKV_MemoryAccessorPtr>(inner);
        m_address = mailboxAddress(chain::textOf(chain::propertyText(this, L"MailboxAddress")));
        m_inner.set(accessor);
        setConnected(true);
    });
}

STDMETHODIMP MailBoxMessengerImp::Disconnect()
{
    return comOperation(CLSID_MailBoxMessenger, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        m_inner.clear();
        setConnected(false);
    });
}

// The offset counts from the mailbox address. The accessor takes a signed long, so addresses from
// 0x80000000 up are passed as negative numbers with the same bits.
void MailBoxMessengerImp::write(IKV_MemoryAccessor* inner, IKV_Transaction* transaction, unsigned long offset,
                                SAFEARRAY* data)
{
    chain::check(inner->Write(transaction, static_cast<long>(m_address + offset), data), inner,
                 IID_IKV_MemoryAccessor);
}

STDMETHODIMP MailBoxMessengerImp::SendMessage(IKV_Transaction* transaction, long, SAFEARRAY* message)
{
    return comOperation(CLSID_MailBoxMessenger, [&] {
        ztk::single_lock lock(featureLock(), true);
        // Accepts 4 to 68 elements: a bare header is a valid message, a shorter array is not.
        const long count = chain::elementCount(message);
        if (count < kHeaderSize || count > kMaxMessage)
            throw MailBoxError(errors::mailBoxInvalidMessageSize);
        const IKV_MemoryAccessorPtr inner = m_inner.get();
        if (!inner)
            _com_issue_error(E_POINTER);
        // The request flag goes last, so the chip never takes a request that is half written.
        write(inner, transaction, kState, wordOne().get());
        write(inner, transaction, kRequestHeader, Array(chain::copyElements(message, 0, kHeaderSize)).get());
        // A message of 10 elements puts elements 4 to 9 into slots 0 to 5 and leaves slots 6 to 63
        // as VT_EMPTY. A header-only message skips this write, so the payload field keeps what it
        // held before.
        if (count > kHeaderSize) {
            // The payload field is written whole; the elements after the message stay empty.
            kcl::detail::NewVariantArray payload(kPayloadSize);
            {
                const kcl::detail::VariantArrayReader reader(message);
                for (long i = kHeaderSize; i < count; ++i) {
                    const HRESULT hr = VariantCopy(&payload.elements()[i - kHeaderSize], const_cast<VARIANT*>(&reader.at(i)));
                    if (FAILED(hr))
                        _com_issue_error(hr);
                }
            }
            write(inner, transaction, kRequestPayload, Array(payload.release()).get());
        }
        write(inner, transaction, kRequestFlag, wordOne().get());
    });
}

// Reads the whole block in one call, so the state word and the reply that ReceiveMessage uses come
// from the same read. An error or a wrong element count ends the receive with an exception.
std::vector<unsigned char> MailBoxMessengerImp::readBlock(IKV_MemoryAccessor* inner, IKV_Transaction* transaction)
{
    SAFEARRAY* read = nullptr;
    chain::check(inner->Read(transaction, static_cast<long>(m_address), kBlockSize, &read), inner,
                 IID_IKV_MemoryAccessor);
    // Owns the array from here on, so the size error below frees it too.
    const Array held(read);
    const kcl::detail::VariantArrayReader reader(held.get());
    if (reader.count() != kBlockSize)
        throw MailBoxError(errors::mailBoxInvalidSize);
    // Starts as zeros; an element that converts to neither integer type leaves its byte at 0.
    std::vector<unsigned char> block(kBlockSize);
    for (long i = 0; i < kBlockSize; ++i) {
        VARIANT value;
        VariantInit(&value);
        // The lowest byte of the element's value, whatever its type.
        if (SUCCEEDED(VariantChangeType(&value, const_cast<VARIANT*>(&reader.at(i)), 0, VT_UI4)))
            block[i] = static_cast<unsigned char>(V_UI4(&value) & 0xFF);
        else if (SUCCEEDED(VariantChangeType(&value, const_cast<VARIANT*>(&reader.at(i)), 0, VT_I4)))
            block[i] = static_cast<unsigned char>(V_I4(&value) & 0xFF);
        VariantClear(&value);
    }
    return block;
}

STDMETHODIMP MailBoxMessengerImp::ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message)
{
    return comOperation(CLSID_MailBoxMessenger, [&] {
        requireArgument(message);
        ztk::single_lock lock(featureLock(), true);
        const IKV_MemoryAccessorPtr inner = m_inner.get();
        if (!inner)
            _com_issue_error(E_POINTER);
        const double start = kcl::getPreciseTime();
        std::vector<unsigned char> block = readBlock(inner, transaction);
        // The time is checked only after a read that was not ready, so even a time-out of 0 gets
        // one read. With 120 ms the reads fall at about 0, 50, 100 and 150 ms, and the last one
        // fails if the state is still not 3.
        while (wordAt(block, kState) != kReplyReady) {
            if (kcl::getPreciseTime() - start >= timeout / 1000.0)
                throw MailBoxError(errors::mailBoxTimeOut);
            Sleep(kPollMs);
            block = readBlock(inner, transaction);
        }
        kcl::detail::NewVariantArray reply(kMaxMessage);
        for (long i = 0; i < kMaxMessage; ++i) {
            V_VT(&reply.elements()[i]) = VT_UI1;
            V_UI1(&reply.elements()[i]) = 0;
        }
        // Byte 12 of the block becomes element 0, and bytes 100 to 163 become elements 4 to 67.
        // The state word is not written here; the next send sets it back to 1.
        V_UI1(&reply.elements()[0]) = block[kReplyHeader];
        for (long i = 0; i < kPayloadSize; ++i)
            V_UI1(&reply.elements()[kHeaderSize + i]) = block[kReplyPayload + i];
        *message = reply.release();
    });
}

STDMETHODIMP MailBoxMessengerImp::MaxSendSize(long* size)
{
    return comOperation(CLSID_MailBoxMessenger, [&] {
        requireArgument(size);
        *size = kMaxMessage;
    });
}

STDMETHODIMP MailBoxMessengerImp::MaxReceiveSize(long* size)
{
    return comOperation(CLSID_MailBoxMessenger, [&] {
        requireArgument(size);
        *size = kMaxMessage;
    });
}

STDMETHODIMP MailBoxMessengerImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(CLSID_MailBoxMessenger, [&] {
        // Works on its own reference to the accessor, without the feature lock. The accessor's
        // connection is asked for again because it may have been disconnected since Connect.
        const IKV_MemoryAccessorPtr inner = m_inner.get();
        const IKV_ElectronicComponentFeaturePtr feature(inner);
        if (!inner || !feature || !chain::isConnected(feature))
            throw MailBoxError(errors::mailBoxNotConnected);
        const IKV_ResourcePtr resource(inner);
        if (!resource)
            _com_issue_error(E_NOINTERFACE);
        chain::check(resource->JoinTransaction(transaction), resource, IID_IKV_Resource);
    });
}

} // namespace CKavrel

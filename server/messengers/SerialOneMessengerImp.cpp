/*
 * Sends and receives serial-one frames over an inner byte stream held in m_inner. SendMessage
 * builds the frame, lets m_line read off older input, writes and then marks a reply as due.
 * ReceiveMessage reads the length byte, then the rest, and turns to recoverFrame when that gives
 * no valid frame; the outcome goes back to m_line, which decides what the next send must wait for.
 * The feature lock spans a whole send or receive, so the two do not mix on the line.
 */
#include "SerialOneMessengerImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "LinkErrors.h"
#include "SerialOneFrame.h"
#include "StreamInConnect.h"

#include <kcl/ByteArray.h>
#include <kcl/PreciseTime.h>
#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <algorithm>
#include <memory>

namespace CKavrel {
namespace {

using Array = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;
using serialone::Bytes;

// Holds the longest frame, 255 bytes, so a normal receive does not grow the buffer.
constexpr size_t kFirstRoom = 256;
constexpr size_t kRoomStep = 1000000;
// What a read-off before a request takes at most: a chip that never stops sending cannot hold it.
constexpr long kReadOffLimit = 4096;

// The array's elements as bytes after the buffer; the room grows in large steps.
void appendBytes(Bytes& buffer, SAFEARRAY* array)
{
    const kcl::detail::VariantArrayReader reader(array);
    const size_t count = static_cast<size_t>(reader.count());
    if (buffer.capacity() - buffer.size() < count)
        buffer.reserve(buffer.capacity() + kRoomStep);
    for (long i = 0; i < reader.count(); ++i)
        buffer.push_back(kcl::detail::toByte(reader.at(i)));
}

// The checksum of elements 0 to `last` of a VARIANT array, each converted to a byte.
unsigned char checksumOf(const VARIANT* elements, long last)
{
    Bytes bytes;
    for (long i = 0; i <= last; ++i)
        bytes.push_back(kcl::detail::toByte(elements[i]));
    return serialone::checksum(bytes.data(), bytes.size());
}

// A read of the inner stream: the bytes, nothing on its time-out, any other failure raised.
std::optional<Bytes> readInner(IKV_Stream* stream, IKV_Transaction* transaction, long timeoutMs, long count)
{
    SAFEARRAY* read = nullptr;
    const HRESULT hr = stream->Read(transaction, timeoutMs, count, &read);
    // The array gets its owner before the result is looked at, so that one handed over with a
    // failure is freed too.
    const Array held(read);
    if (hr == kTimeOutCode)
        return std::nullopt;
    chain::check(hr, stream, IID_IKV_Stream);
    Bytes bytes;
    appendBytes(bytes, held.get());
    return bytes;
}

// The bytes the stream has already received, when it can hand them over without waiting.
serialone::WaitingReader waitingReader(IKV_Stream* stream, IKV_Transaction* transaction)
{
    // The reader made below keeps its own reference to this interface but only a plain pointer to
    // the transaction, so it must not outlive the call that made it. When the stream lacks the
    // interface, the empty function tells settle to skip this step.
    ATL::CComPtr<IWaitingBytes> waiting;
    if (FAILED(stream->QueryInterface(IID_IWaitingBytes, reinterpret_cast<void**>(&waiting))) || !waiting)
        return {};
    return [waiting, transaction] {
        SAFEARRAY* taken = nullptr;
        const HRESULT hr = waiting->TakeWaiting(transaction, kReadOffLimit, &taken);
        const Array held(taken);
        chain::check(hr, waiting, IID_IKV_Stream);
        Bytes bytes;
        appendBytes(bytes, held.get());
        return bytes;
    };
}

} // namespace

IKV_StreamPtr SerialOneMessengerImp::checkInnerConnected()
{
    const IKV_StreamPtr stream = m_inner.get();
    if (!stream)
        throw EEC(errors::ecFeatureNotConnected);
    const IKV_ElectronicComponentFeaturePtr feature(stream);
    if (!feature)
        _com_issue_error(E_POINTER);
    // The stream may have been disconnected since Connect stored it, so its state is asked for
    // again.
    if (!chain::isConnected(feature))
        throw EEC(errors::ecFeatureNotConnected);
    return stream;
}

STDMETHODIMP SerialOneMessengerImp::Connect()
{
    return comOperation(CLSID_SerialOneMessenger, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        const IKV_ElectronicComponentFeaturePtr inner = chain::dependency(this, component());
        if (!chain::isConnected(inner))
            throw EEC(errors::ecInnerNotConnected);
        m_inner.set(chain::innerInterface<IKV_StreamPtr>(inner));
        // Late replies and prints of an earlier connection do not belong to this one. The
        // connected flag is set last, so a throw above leaves the feature unconnected.
        m_line.reset();
        setConnected(true);
    });
}

STDMETHODIMP SerialOneMessengerImp::Disconnect()
{
    return comOperation(CLSID_SerialOneMessenger, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        m_inner.clear();
        m_line.reset();
        setConnected(false);
    });
}

STDMETHODIMP SerialOneMessengerImp::SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message)
{
    return comOperation(CLSID_SerialOneMessenger, [&] {
        ztk::single_lock lock(featureLock(), true);
        const IKV_StreamPtr stream = checkInnerConnected();
        const long count = chain::elementCount(message);
        // The copy leaves one element free at either end, for the length and the checksum. A
        // payload of 41 gives 03 41 BC: the length 3 goes in first because the sum, 0x44, covers
        // it.
        Array frame(chain::copyElements(message, 0, count, 1, 1));
        VARIANT* elements = static_cast<VARIANT*>(frame->pvData);
        V_VT(&elements[0]) = VT_I4;
        V_I4(&elements[0]) = count + 2;
        // A message above 253 bytes has a length that overflows the byte here.
        const unsigned char sum = checksumOf(elements, count);
        V_VT(&elements[count + 1]) = VT_UI1;
        V_UI1(&elements[count + 1]) = sum;
        // Settling must come before the write, as after it a frame read off could be this
        // request's own reply.
        m_line.settle(waitingReader(stream, transaction), [&](long timeoutMs, long bytes) {
            return readInner(stream, transaction, timeoutMs, bytes);
        }, timeout);
        chain::check(stream->Write(transaction, timeout, frame.get()), stream, IID_IKV_Stream);
        // A write that failed has thrown by now and leaves no reply due.
        m_line.requestSent();
    });
}

STDMETHODIMP SerialOneMessengerImp::ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message)
{
    return comOperation(CLSID_SerialOneMessenger, [&] {
        requireArgument(message);
        ztk::single_lock lock(featureLock(), true);
        const IKV_StreamPtr stream = checkInnerConnected();
        if (const size_t dropped = m_line.takePrints().size())
            serialone::traceCount(2, L"[serial one]: %d print messages read off before the request had no print filter",
                                  dropped);
        const double start = kcl::getPreciseTime();
        Bytes buffer;
        buffer.reserve(kFirstRoom);
        {
            SAFEARRAY* first = nullptr;
            const HRESULT hr = stream->Read(transaction, timeout, 1, &first);
            const Array held(first);
            // Only a time-out on the very first byte leaves the reply late. It must be noted
            // before the check, which raises the failure without trying the recovery.
            if (FAILED(hr))
                m_line.receiveFailed(hr == kTimeOutCode);
            chain::check(hr, stream, IID_IKV_Stream);
            appendBytes(buffer, held.get());
        }
        bool complete = false;
        try {
            const long length = buffer.empty() ? 0 : buffer[0];
            if (length > 0) {
                const long elapsed = static_cast<long>((kcl::getPreciseTime() - start) * 1000.0);
                // Both reads share the caller's time-out: with 500 ms given and 120 gone, the rest
                // may take 380.
                const long remaining = std::max(0L, timeout - elapsed);
                SAFEARRAY* rest = nullptr;
                const HRESULT hr = stream->Read(transaction, remaining, length - 1, &rest);
                const Array held(rest);
                chain::check(hr, stream, IID_IKV_Stream);
                appendBytes(buffer, held.get());
            }
            complete = !buffer.empty() && serialone::isValidFrame(buffer, 0, buffer.size() - 1);
        } catch (...) {
            // A failure of the second read leads to the recovery, which starts from the length
            // byte already in the buffer. A length of 0 or 1 ends there too, as one byte is never
            // a frame.
            complete = false;
        }
        if (!complete) {
            try {
                serialone::recoverFrame(buffer, [&](long timeoutMs, long count) {
                    return readInner(stream, transaction, timeoutMs, count);
                });
            } catch (...) {
                m_line.receiveFailed(false);
                throw;
            }
        }
        // The buffer now holds one valid frame of at least 2 bytes, so both ends can be cut; a
        // frame of 2 gives an empty payload.
        const Bytes payload(buffer.begin() + 1, buffer.end() - 1);
        m_line.payloadReceived(payload);
        *message = kcl::toSafeArray(payload.data(), static_cast<int>(payload.size()));
        if (!*message)
            _com_issue_error(E_OUTOFMEMORY);
    });
}

STDMETHODIMP SerialOneMessengerImp::MaxSendSize(long* size)
{
    return comOperation(CLSID_SerialOneMessenger, [&] {
        requireArgument(size);
        *size = serialone::kMaxPayload;
    });
}

STDMETHODIMP SerialOneMessengerImp::MaxReceiveSize(long* size)
{
    return comOperation(CLSID_SerialOneMessenger, [&] {
        requireArgument(size);
        *size = serialone::kMaxPayload;
    });
}

// To be called after a send and before the next receive, which drops the prints still held.
std::vector<std::vector<unsigned char>> SerialOneMessengerImp::takeEarlyPrints()
{
    ztk::single_lock lock(featureLock(), true);
    return m_line.takePrints();
}

// Counts the reply as late if one is still due, such as after receives that gave only prints.
// After a receive that failed, none is due and this changes nothing.
void SerialOneMessengerImp::replyGivenUp()
{
    ztk::single_lock lock(featureLock(), true);
    m_line.receiveFailed(true);
}

STDMETHODIMP SerialOneMessengerImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(CLSID_SerialOneMessenger, [&] {
        const IKV_StreamPtr stream = checkInnerConnected();
        const IKV_ResourcePtr resource(stream);
        if (!resource)
            _com_issue_error(E_POINTER);
        chain::check(resource->JoinTransaction(transaction), resource, IID_IKV_Resource);
    });
}

} // namespace CKavrel

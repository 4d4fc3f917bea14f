/*
 * Sends a request to a port through an IKV_Messenger and gathers the answer from small framed
 * messages. transact opens a handle, lets exchange send the payload in chunks and collect the
 * reply, then closes the handle. These steps go through sendAndWait, which repeats a message until
 * a final answer, a failure or a timeout. Byte 0 of a message is kLead, byte 1 holds flags, and
 * byte 2 is the type of a control message or the handle of a data message. A new message takes its
 * toggle from nextToggle, while a repeat keeps the old one.
 */
#include "kcl/SmtClient.h"

#include "kcl/ByteArray.h"
#include "kcl/PreciseTime.h"

#include <algorithm>
#include <memory>

namespace kcl {

ESMT::ESMT(const _bstr_t& message, HRESULT code) : Exception(message, code) {}
ESMT::~ESMT() = default;

ESMT ESMT::ofErrorCode(unsigned char code)
{
    switch (code) {
    case 1:
        return ESMT(L"The sent SMT message has an invalid transaction id", static_cast<HRESULT>(0x80045696));
    case 2:
        return ESMT(L"The sent SMT message has an invalid checksum", static_cast<HRESULT>(0x80045695));
    case 3:
        return ESMT(L"The sent SMT message is corrupt", static_cast<HRESULT>(0x80045694));
    case 4:
        return ESMT(L"No free SMT transactions", static_cast<HRESULT>(0x80045693));
    case 5:
        return ESMT(L"Unrecognized SMT port", static_cast<HRESULT>(0x80045692));
    case 6:
        return ESMT(L"SMT port is disabled", static_cast<HRESULT>(0x80045691));
    default:
        return ESMT(L"The sent smt message has an unknown problem", static_cast<HRESULT>(0x80045697));
    }
}

ESMT ESMT::invalidIncomingMessage()
{
    return ESMT(L"Invalid incoming SMT message", static_cast<HRESULT>(0x80045690));
}

ESMT ESMT::unexpectedAnswer()
{
    return ESMT(L"Unexpected SMT answer", static_cast<HRESULT>(0x80045698));
}

ESMT ESMT::timeout()
{
    return ESMT(L"Timeout executing SMT command", static_cast<HRESULT>(0x80045699));
}

ESMT ESMT::unexpectedTransactionId()
{
    return ESMT(L"SMT party replied with unexpected transaction id", static_cast<HRESULT>(0x8004569A));
}

namespace smt {
namespace {

bool isControl(const Bytes& message, ControlType type)
{
    return message.size() >= 3 && (message[1] & kControlFlag) && message[2] == type;
}

void requireLength(const Bytes& message, size_t length)
{
    if (message.size() < length)
        throw ESMT::invalidIncomingMessage();
}

// False means a different kind of message, so the caller can try another parser; a matching type
// that is too short throws instead.
bool parseByteReply(const Bytes& message, ControlType type, unsigned char& value)
{
    if (!isControl(message, type))
        return false;
    requireLength(message, 4);
    value = message[3];
    return true;
}

bool parseTimedReply(const Bytes& message, ControlType type, unsigned char& id, uint16_t& waitMs)
{
    if (!isControl(message, type))
        return false;
    requireLength(message, 6);
    id = message[3];
    // The wait time comes low byte first: 0xF4 0x01 is 0x01F4, or 500 ms.
    waitMs = static_cast<uint16_t>(message[4] | (message[5] << 8));
    return true;
}

// Only the lowest bit counts, and it lands in bit 1: 3 gives 2, and 4 gives 0.
unsigned char toggleBit(unsigned char toggle)
{
    return static_cast<unsigned char>((toggle & 1u) << 1);
}

} // namespace

// The port goes out high byte first, so 0x1234 becomes 0x12 0x34, the reverse of the order used
// for wait times.
Bytes makeOpenRequest(uint16_t port, unsigned char toggle)
{
    return {kLead, static_cast<unsigned char>(kControlFlag | toggleBit(toggle)), openRequest,
            static_cast<unsigned char>(port >> 8), static_cast<unsigned char>(port & 0xFF)};
}

Bytes makeCloseRequest(unsigned char handle, unsigned char toggle)
{
    return {kLead, static_cast<unsigned char>(kControlFlag | toggleBit(toggle)), closeRequest, handle};
}

Bytes makeDataMessage(unsigned char handle, const Bytes& chunk, bool more, unsigned char toggle)
{
    Bytes message{kLead, static_cast<unsigned char>((more ? kMoreFlag : 0) | toggleBit(toggle)), handle};
    message.insert(message.end(), chunk.begin(), chunk.end());
    return message;
}

// A data message without payload or more flag, which exchange sends to fetch the next part of a
// reply.
Bytes makeContinueMessage(unsigned char handle, unsigned char toggle)
{
    return {kLead, toggleBit(toggle), handle};
}

// appendData skips three bytes without a check of its own and relies on this test.
void checkFrame(const Bytes& message)
{
    if (message.size() < 3 || message[0] != kLead)
        throw ESMT::invalidIncomingMessage();
}

bool parseOpenReply(const Bytes& message, unsigned char& handle)
{
    return parseByteReply(message, openReply, handle);
}

bool parseCloseReply(const Bytes& message, unsigned char& handle)
{
    return parseByteReply(message, closeReply, handle);
}

bool parseErrorReply(const Bytes& message, unsigned char& code)
{
    return parseByteReply(message, errorReply, code);
}

bool parseWaitReply(const Bytes& message, unsigned char& id, uint16_t& waitMs)
{
    return parseTimedReply(message, waitReply, id, waitMs);
}

bool parseRestartReply(const Bytes& message, unsigned char& id, uint16_t& waitMs)
{
    return parseTimedReply(message, restartReply, id, waitMs);
}

bool parseDataReply(const Bytes& message, bool& more)
{
    if (message.size() < 3 || (message[1] & kControlFlag))
        return false;
    more = (message[1] & kMoreFlag) != 0;
    return true;
}

void raiseErrorCode(unsigned char code)
{
    throw ESMT::ofErrorCode(code);
}

} // namespace smt

namespace {

using smt::Bytes;
using Array = std::unique_ptr<SAFEARRAY, decltype(&SafeArrayDestroy)>;

// The zero point has no meaning here; only differences between two calls are used.
unsigned long nowMs()
{
    return static_cast<unsigned long>(getPreciseTime() * 1000.0);
}

Bytes bytesOf(SAFEARRAY* array)
{
    const ztk::auto_ptr<ztk::buffer> bytes = toBuffer(array);
    return Bytes(bytes->data(), bytes->data() + bytes->size());
}

void check(HRESULT hr, IUnknown* object)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, object, IID_IKV_Messenger);
}

void appendData(Bytes& reply, const Bytes& message)
{
    reply.insert(reply.end(), message.begin() + 3, message.end());
}

} // namespace

IKV_Messenger* SmtClient::requireMessenger() const
{
    if (!m_messenger)
        _com_issue_error(E_POINTER);
    return m_messenger;
}

ztk::auto_ptr<ztk::buffer> SmtClient::transact(SAFEARRAY* request, IKV_Transaction* transaction, uint16_t port)
{
    // Copying the request first means that a failure there leaves no handle open.
    const Bytes payload = bytesOf(request);
    const unsigned char handle = open(transaction, port);
    Bytes reply;
    try {
        reply = exchange(transaction, payload, handle);
    } catch (...) {
        try {
            close(transaction, handle);
        } catch (...) {
            // the exchange's failure is the one reported
        }
        throw;
    }
    try {
        close(transaction, handle);
    } catch (...) {
        // One failed close is tried again; if the second fails too, its exception goes to the
        // caller and the collected reply is lost.
        close(transaction, handle);
    }
    return ztk::auto_ptr<ztk::buffer>(new ztk::buffer(reply.data(), static_cast<unsigned long>(reply.size())));
}

unsigned char SmtClient::open(IKV_Transaction* transaction, uint16_t port)
{
    const Bytes request = smt::makeOpenRequest(port, nextToggle());
    const unsigned long start = nowMs();
    for (;;) {
        // There is no handle to compare yet, so kNoHandle turns off the id check in sendAndWait.
        const Bytes answer = sendAndWait(transaction, request, smt::kNoHandle);
        unsigned char value = 0;
        if (smt::parseOpenReply(answer, value))
            return value;
        // sendAndWait throws for error codes other than kNoFreeTransactions, so an error reply
        // seen here means just that one.
        if (!smt::parseErrorReply(answer, value))
            throw ESMT::unexpectedAnswer();
        // No free transaction yet: ask again a little later.
        Sleep(kNoFreeTransactionPauseMs);
        // Tested only after a refusal, so a handle that arrives late is still accepted.
        if (nowMs() - start > kMessageTimeoutMs)
            throw ESMT::timeout();
    }
}

Bytes SmtClient::exchange(IKV_Transaction* transaction, const Bytes& request, unsigned char handle)
{
    const std::vector<Bytes> chunks = splitPayload(request);
    Bytes reply;
    bool more = false;
    // Sends one message and appends the data of its answer, also for answers that come between
    // chunks. Each answer overwrites more, so once the chunks are out it reflects the last one.
    auto take = [&](const Bytes& message) {
        const Bytes answer = sendAndWait(transaction, message, handle);
        smt::checkFrame(answer);
        if (!smt::parseDataReply(answer, more))
            throw ESMT::unexpectedAnswer();
        appendData(reply, answer);
    };
    for (size_t i = 0; i < chunks.size(); ++i)
        take(smt::makeDataMessage(handle, chunks[i], i + 1 < chunks.size(), nextToggle()));
    while (more)
        take(smt::makeContinueMessage(handle, nextToggle()));
    return reply;
}

void SmtClient::close(IKV_Transaction* transaction, unsigned char handle)
{
    const Bytes answer = sendAndWait(transaction, smt::makeCloseRequest(handle, nextToggle()), handle);
    unsigned char closed = 0;
    if (!smt::parseCloseReply(answer, closed))
        throw ESMT::unexpectedAnswer();
}

std::vector<Bytes> SmtClient::splitPayload(const Bytes& payload)
{
    // The chunks are sent, so the messenger's send limit sizes them.
    long maxSize = 0;
    IKV_Messenger* messenger = requireMessenger();
    check(messenger->MaxSendSize(&maxSize), messenger);
    // The header takes three bytes, so a limit of 10 leaves 7 per chunk, and 16 payload bytes go
    // out as 7, 7 and 2. The guard must come before the conversion to size_t, where a negative
    // value would wrap to a huge size.
    if (maxSize <= 3)
        throw Exception::invalidParameter(); // no room for a payload byte
    const size_t chunkSize = static_cast<size_t>(maxSize - 3);
    // An empty payload gives one empty chunk, so a data message is still sent.
    if (payload.size() <= chunkSize)
        return {payload};
    std::vector<Bytes> chunks;
    for (size_t at = 0; at < payload.size(); at += chunkSize)
        chunks.emplace_back(payload.begin() + at, payload.begin() + std::min(payload.size(), at + chunkSize));
    return chunks;
}

// Returns the first answer that is neither a wait nor a restart. Error replies throw, except
// kNoFreeTransactions, which is returned so that open can try again; exchange and close reject it
// as an unexpected answer.
Bytes SmtClient::sendAndWait(IKV_Transaction* transaction, const Bytes& message, unsigned char expectedId)
{
    long receiveTimeout = kReceiveTimeoutMs;
    bool send = true;
    unsigned long start = nowMs();
    // Built once, so each repeat sends the same bytes, toggle included.
    const Array array(toSafeArray(message.data(), static_cast<int>(message.size())), &SafeArrayDestroy);
    if (!array)
        throw std::bad_alloc();
    for (;;) {
        IKV_Messenger* messenger = requireMessenger();
        if (send) {
            check(messenger->SendMessage(transaction, 0, array.get()), messenger);
            send = false;
        }
        SAFEARRAY* received = nullptr;
        const HRESULT hr = messenger->ReceiveMessage(transaction, receiveTimeout, &received);
        // Takes ownership at once, so the array is freed on every way out, including the throws
        // below.
        const Array held(received, &SafeArrayDestroy);
        // For this one result the message is sent again after a pause, with the default receive
        // timeout; other failures throw in check.
        if (hr == static_cast<HRESULT>(0x800455F0)) {
            send = true;
            receiveTimeout = kReceiveTimeoutMs;
            if (nowMs() - start > kMessageTimeoutMs)
                throw ESMT::timeout();
            Sleep(kResendPauseMs);
            continue;
        }
        check(hr, messenger);
        const Bytes reply = bytesOf(held.get());
        smt::checkFrame(reply);
        unsigned char id = 0;
        uint16_t waitMs = 0;
        unsigned char code = 0;
        // Either reply has the message sent again and sets the next receive timeout to waitMs; a
        // restart also begins the time limit anew.
        if (smt::parseWaitReply(reply, id, waitMs) || smt::parseRestartReply(reply, id, waitMs)) {
            if (expectedId != smt::kNoHandle && id != expectedId)
                throw ESMT::unexpectedTransactionId();
            if (reply[2] == smt::restartReply)
                start = nowMs();
            send = true;
            receiveTimeout = waitMs;
        } else if (smt::parseErrorReply(reply, code)) {
            if (code != smt::kNoFreeTransactions)
                smt::raiseErrorCode(code);
            return reply;
        } else {
            // A final answer ends the wait, however long it took.
            return reply;
        }
        if (nowMs() - start > kMessageTimeoutMs)
            throw ESMT::timeout();
    }
}

} // namespace kcl

// The host end of the SMT transaction protocol, spoken with a chip's firmware over any
// messenger: open a transaction on a port, send the request in as many messages as the
// messenger takes, gather the reply, close. Not locked: the owning feature's lock serialises
// every call.
//
//   kcl::SmtClient smt;                       // a member of the feature
//   smt.setMessenger(inner);                  // at connect
//   ztk::auto_ptr<ztk::buffer> reply = smt.transact(request, transaction, 8);
#pragma once

#include "kcl/Exception.h"

#include "CKavrel7Pointers.h"

#include <ztk/auto_ptr.h>
#include <ztk/buffer.h>

#include <cstdint>
#include <vector>

namespace kcl {

// The failures of the SMT protocol: the peer's error codes and the protocol's own errors.
class ESMT : public Exception {
public:
    ESMT(const _bstr_t& message, HRESULT code);
    ESMT(const ESMT& other) = default;
    ~ESMT() override;

    // The error of the peer's error reply code (1-6; any other code is an unknown problem).
    static ESMT ofErrorCode(unsigned char code);
    static ESMT invalidIncomingMessage();   // 0x80045690
    static ESMT unexpectedAnswer();         // 0x80045698
    static ESMT timeout();                  // 0x80045699
    static ESMT unexpectedTransactionId();  // 0x8004569A
};

namespace smt {

inline constexpr unsigned char kLead = 0xFE;
inline constexpr unsigned char kControlFlag = 0x01;
inline constexpr unsigned char kToggleFlag = 0x02;
inline constexpr unsigned char kMoreFlag = 0x04;

enum ControlType : unsigned char {
    openRequest = 0x00,
    openReply = 0x01,
    closeRequest = 0x02,
    closeReply = 0x03,
    waitReply = 0x04,
    errorReply = 0x05,
    restartReply = 0x06,
};

// The code of the error reply that the host waits out instead of raising.
inline constexpr unsigned char kNoFreeTransactions = 4;
// The expected id of a message sent while no transaction is open.
inline constexpr unsigned char kNoHandle = 0xFF;
// The port of the chip's bus-forwarding requests and their opcodes.
inline constexpr uint16_t kForwardPort = 8;
inline constexpr unsigned char kI2CWrite = 0x32;
inline constexpr unsigned char kI2CRead = 0x33;
inline constexpr unsigned char kDDCRead = 0x35;

using Bytes = std::vector<unsigned char>;

Bytes makeOpenRequest(uint16_t port, unsigned char toggle);
Bytes makeCloseRequest(unsigned char handle, unsigned char toggle);
Bytes makeDataMessage(unsigned char handle, const Bytes& chunk, bool more, unsigned char toggle);
Bytes makeContinueMessage(unsigned char handle, unsigned char toggle);

// Raises "Invalid incoming SMT message" for fewer than 3 bytes or a lead other than 0xFE.
void checkFrame(const Bytes& message);
// Each returns false when the message is not of its kind and raises "Invalid incoming SMT
// message" when it is, but shorter than the kind requires.
bool parseOpenReply(const Bytes& message, unsigned char& handle);
bool parseCloseReply(const Bytes& message, unsigned char& handle);
bool parseErrorReply(const Bytes& message, unsigned char& code);
bool parseWaitReply(const Bytes& message, unsigned char& id, uint16_t& waitMs);
bool parseRestartReply(const Bytes& message, unsigned char& id, uint16_t& waitMs);
bool parseDataReply(const Bytes& message, bool& more);

[[noreturn]] void raiseErrorCode(unsigned char code);

} // namespace smt

class SmtClient {
public:
    // Replaces the messenger the client talks through (one reference held); null drops it.
    void setMessenger(IKV_Messenger* messenger) { m_messenger = messenger; }
    IKV_Messenger* messenger() const { return m_messenger; }

    // One whole transaction on `port`: the reply payload, possibly empty. Raises ESMT, the
    // messenger's failures as _com_error, and the conversion failures of a malformed request.
    ztk::auto_ptr<ztk::buffer> transact(SAFEARRAY* request, IKV_Transaction* transaction, uint16_t port);

    // The steps of a transaction.
    unsigned char open(IKV_Transaction* transaction, uint16_t port);
    smt::Bytes exchange(IKV_Transaction* transaction, const smt::Bytes& request, unsigned char handle);
    void close(IKV_Transaction* transaction, unsigned char handle);
    // Sends one message until the chip gives its final answer to it (a data reply, a control
    // reply other than wait and restart, or error code 4); an expected id of 0xFF accepts any
    // id in wait and restart replies.
    smt::Bytes sendAndWait(IKV_Transaction* transaction, const smt::Bytes& message, unsigned char expectedId);
    // The request cut into chunks that fit into one message each (one chunk at least).
    std::vector<smt::Bytes> splitPayload(const smt::Bytes& payload);

    // Wait limits of one message.
    static constexpr unsigned long kMessageTimeoutMs = 5000;
    static constexpr long kReceiveTimeoutMs = 250;
    static constexpr unsigned long kResendPauseMs = 40;
    static constexpr unsigned long kNoFreeTransactionPauseMs = 1000;

private:
    unsigned char nextToggle() { return static_cast<unsigned char>(m_toggle++ & 1u); }
    IKV_Messenger* requireMessenger() const;

    uint32_t m_toggle = 0;
    IKV_MessengerPtr m_messenger;
};

} // namespace kcl

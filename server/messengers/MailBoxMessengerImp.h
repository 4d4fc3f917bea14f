// "MailBoxMessenger": messages through a 188-byte mailbox block in the chip's memory at
// "MailboxAddress", read and written through a memory-accessor feature (the feature named by
// "Dependency"). A send writes the request and raises the request flag; a receive reads the
// block every 50 ms until the chip sets the state word to 3.
#pragma once

#include "ServerErrors.h"
#include "features/FeatureSkeleton.h"
#include "resources/LockedInner.h"

#include <vector>

namespace CKavrel {

inline constexpr GUID CLSID_MailBoxMessenger = {
    0xA6EADF8B, 0xB341, 0x4973, {0xB5, 0x95, 0x11, 0x03, 0x88, 0x80, 0x32, 0x87}};

using MailBoxError = ServerError<struct MailBoxErrorTag>;

namespace errors {
inline constexpr MailBoxError::Text mailBoxInvalidMessageSize{code(0x80045640), L"Invalid message size"};
inline constexpr MailBoxError::Text mailBoxInvalidSize{code(0x80045635), L"Invalid mailbox size"};
inline constexpr MailBoxError::Text mailBoxTimeOut{code(0x800455F0), L"Current operation has failed due to time out."};
inline constexpr MailBoxError::Text mailBoxInnerNotConnected{code(0x800455F5), L"Inner feature is not connected"};
inline constexpr MailBoxError::Text mailBoxNotConnected{code(0x80045F33), L"Feature is not connected"};
} // namespace errors

class ATL_NO_VTABLE MailBoxMessengerImp : public ResourceFeature<IKV_Messenger, IID_IKV_Messenger> {
public:
    // Message sizes: a 4-byte header and up to 64 payload bytes.
    static constexpr long kHeaderSize = 4;
    static constexpr long kPayloadSize = 64;
    static constexpr long kMaxMessage = kHeaderSize + kPayloadSize;

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

    // The time-out is not used by a send.
    STDMETHODIMP SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message) override;
    // Always 68 elements: the reply header's lowest byte, three 0 bytes, the 64 payload bytes.
    STDMETHODIMP ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message) override;
    STDMETHODIMP MaxSendSize(long* size) override;
    STDMETHODIMP MaxReceiveSize(long* size) override;

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

private:
    void write(IKV_MemoryAccessor* inner, IKV_Transaction* transaction, unsigned long offset, SAFEARRAY* data);
    std::vector<unsigned char> readBlock(IKV_MemoryAccessor* inner, IKV_Transaction* transaction);

    LockedInner<IKV_MemoryAccessorPtr> m_inner;
    unsigned long m_address = 0;
};

} // namespace CKavrel

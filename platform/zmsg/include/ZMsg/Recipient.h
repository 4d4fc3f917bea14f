#pragma once

#include "ZMsg/Message.h"
#include "ZMsg/Sender.h"
#include "ZMsg/ZMsgExport.h"

namespace ZMsg {

// A receiving side bound to one sender for its whole life (the sender must outlive it); the
// destructor removes every registration. Register, remove and destroy recipients on the thread
// that delivers to them.
class ZMSG_API Recipient {
public:
    explicit Recipient(Sender& sender);
    Recipient(const Recipient&) = delete;
    Recipient& operator=(const Recipient&) = delete;
    virtual ~Recipient();

    // Registers for the UID at the sender (once, however often asked).
    void addID(const UID& id);
    void removeID(const UID& id);
    Sender& getSender() const { return *m_sender; }

    // A message of a registered UID; resultRecipient (may be null) takes the answer. True when
    // the message was handled.
    virtual bool receive(const ztk::auto_ptr<Message>& message, ResultRecipient* resultRecipient) = 0;

private:
    Sender* m_sender;
};

} // namespace ZMsg

#pragma once

#include <list>
#include <utility>

#include "ZMsg/Message.h"
#include "ZMsg/ZMsgExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"

namespace ZMsg {

class Recipient;
class Sender;

// Receives the answer to one message it was sent or posted with.
class ZMSG_API ResultRecipient {
public:
    virtual ~ResultRecipient();
    virtual void onResult(const ztk::auto_ptr<Message>& result) = 0;
};

// Consulted by post for every message before it is queued; false drops the message. It runs
// under the queue's lock, so it may walk (and change) the queue with beginQueue/endQueue, but
// must not post itself.
class ZMSG_API IFilter : public ztk::ref_obj {
public:
    ~IFilter() override;
    virtual bool filter(Sender& sender, const ztk::auto_ptr<Message>& message, ResultRecipient* resultRecipient) = 0;
};

// A queued message and the result recipient it was posted with (may be null).
typedef std::pair<ztk::auto_ptr<Message>, ResultRecipient*> QueueItem;
typedef std::list<QueueItem> Queue;

// Delivers messages to the recipients registered for their UID.
class ZMSG_API Sender {
public:
    // Delivers at once on the calling thread to every recipient of the message's UID, in
    // registration order; with firstOnly the delivery stops at the first recipient that
    // handles it. True when a recipient handled it.
    virtual bool send(const ztk::auto_ptr<Message>& message, ResultRecipient* resultRecipient, bool firstOnly) = 0;
    // Queues the message unless a post filter drops it; any thread. A result recipient must
    // live until the message is delivered.
    virtual void post(const ztk::auto_ptr<Message>& message, ResultRecipient* resultRecipient) = 0;
    virtual void registerPostFilter(const ztk::auto_ptr<IFilter>& filter) = 0;
    virtual void unregisterPostFilter(const ztk::auto_ptr<IFilter>& filter) = 0;
    virtual void registerRecipientID(Recipient* recipient, const UID& id) = 0;
    virtual void unregisterRecipientID(Recipient* recipient, const UID& id) = 0;
    // Forgets every registration of the recipient (it is going away).
    virtual void onRemoveRecipient(Recipient* recipient) = 0;
    // The undelivered queue: walk it from a post filter, or where no other thread posts.
    virtual Queue::const_iterator beginQueue() const = 0;
    virtual Queue::iterator beginQueue() = 0;
    virtual Queue::const_iterator endQueue() const = 0;
    virtual Queue::iterator endQueue() = 0;
    virtual ~Sender();
};

} // namespace ZMsg

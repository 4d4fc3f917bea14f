#pragma once

#include <map>
#include <vector>

#include "ZMsg/Recipient.h"
#include "ZMsg/Sender.h"
#include "ZMsg/ZMsgExport.h"
#include "ztk/crit_sect.h"

namespace ZMsg {

// The library's sender: recipients by UID, post filters and the queue of posted messages,
// each guarded for use from any thread.
class ZMSG_API SenderImp : public Sender {
public:
    SenderImp();
    // A copy shares the post filters; recipients stay bound to the sender they registered with,
    // and queued messages are delivered once, so neither is copied.
    SenderImp(const SenderImp& other);
    SenderImp& operator=(const SenderImp& other);

    bool send(const ztk::auto_ptr<Message>& message, ResultRecipient* resultRecipient, bool firstOnly) override;
    void post(const ztk::auto_ptr<Message>& message, ResultRecipient* resultRecipient) override;
    void registerPostFilter(const ztk::auto_ptr<IFilter>& filter) override;
    void unregisterPostFilter(const ztk::auto_ptr<IFilter>& filter) override;
    void registerRecipientID(Recipient* recipient, const UID& id) override;
    void unregisterRecipientID(Recipient* recipient, const UID& id) override;
    void onRemoveRecipient(Recipient* recipient) override;
    Queue::const_iterator beginQueue() const override;
    Queue::iterator beginQueue() override;
    Queue::const_iterator endQueue() const override;
    Queue::iterator endQueue() override;
    ~SenderImp() override;

protected:
    // Takes every queued message out of the queue, in posting order.
    Queue takeQueue();
    // Puts taken messages back in front of the queue, before anything posted since.
    void restoreQueue(Queue& taken);

private:
    bool isRegistered(Recipient* recipient, const UID& id) const;

    mutable ztk::crit_sect m_queueLock;
    Queue m_queue;
    std::vector<ztk::auto_ptr<IFilter>> m_filters;

    mutable ztk::crit_sect m_recipientsLock;
    std::map<UID, std::vector<Recipient*>> m_recipients;
};

} // namespace ZMsg

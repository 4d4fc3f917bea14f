/*
 * Keeps two groups of data for message delivery, each under its own lock: the recipients listed
 * per message id, and the queue of posted messages together with the filters in front of it. An
 * immediate send looks up the id and calls the recipients directly, while a post asks the filters
 * and then only appends to the queue. takeQueue and restoreQueue let a caller carry the queue off,
 * work on it without the lock and put back what is left.
 */
#include "ZMsg/SenderImp.h"

#include <algorithm>

#include "ztk/single_lock.h"

namespace ZMsg {

SenderImp::SenderImp() = default;

// Takes over the filters only; recipients and queued messages stay with the other object. The copy
// happens in the body because an initializer would read other.m_filters before the lock is held.
SenderImp::SenderImp(const SenderImp& other) : Sender()
{
    ztk::single_lock guard(other.m_queueLock, true);
    m_filters = other.m_filters;
}

SenderImp& SenderImp::operator=(const SenderImp& other)
{
    if (this != &other) {
        // The two locks are held one after the other, not together, so a = b and b = a on two
        // threads cannot block each other. The old filters end up in this local and are released
        // after the second lock is gone.
        std::vector<ztk::auto_ptr<IFilter>> filters;
        {
            ztk::single_lock guard(other.m_queueLock, true);
            filters = other.m_filters;
        }
        ztk::single_lock guard(m_queueLock, true);
        m_filters.swap(filters);
    }
    return *this;
}

SenderImp::~SenderImp() = default;

// The recipients are taken under the lock and called outside it, each only while it is still
// registered: a recipient may register, remove others or post while it receives.
bool SenderImp::send(const ztk::auto_ptr<Message>& message, ResultRecipient* resultRecipient, bool firstOnly)
{
    if (!message)
        return false;
    const UID& id = message->getUID();
    std::vector<Recipient*> recipients;
    {
        ztk::single_lock guard(m_recipientsLock, true);
        const auto found = m_recipients.find(id);
        if (found == m_recipients.end())
            return false;
        // A recipient that registers during the delivery is not in this copy and does not get the
        // message.
        recipients = found->second;
    }
    bool handled = false;
    for (Recipient* recipient : recipients) {
        if (!isRegistered(recipient, id))
            continue;
        if (recipient->receive(message, resultRecipient)) {
            handled = true;
            if (firstOnly)
                break;
        }
    }
    return handled;
}

void SenderImp::post(const ztk::auto_ptr<Message>& message, ResultRecipient* resultRecipient)
{
    if (!message)
        return;
    ztk::single_lock guard(m_queueLock, true);
    // Filters run in the order of registration and under the queue lock; the first that answers
    // false drops the message, and later ones are not asked.
    for (const auto& filter : m_filters) {
        if (!filter->filter(*this, message, resultRecipient))
            return;
    }
    // The result recipient is a plain pointer used at delivery, so it has to stay alive until
    // then.
    m_queue.emplace_back(message, resultRecipient);
}

void SenderImp::registerPostFilter(const ztk::auto_ptr<IFilter>& filter)
{
    if (!filter)
        return;
    ztk::single_lock guard(m_queueLock, true);
    if (std::find(m_filters.begin(), m_filters.end(), filter) == m_filters.end())
        m_filters.push_back(filter);
}

void SenderImp::unregisterPostFilter(const ztk::auto_ptr<IFilter>& filter)
{
    ztk::single_lock guard(m_queueLock, true);
    m_filters.erase(std::remove(m_filters.begin(), m_filters.end(), filter), m_filters.end());
}

void SenderImp::registerRecipientID(Recipient* recipient, const UID& id)
{
    if (!recipient)
        return;
    ztk::single_lock guard(m_recipientsLock, true);
    std::vector<Recipient*>& list = m_recipients[id];
    if (std::find(list.begin(), list.end(), recipient) == list.end())
        list.push_back(recipient);
}

void SenderImp::unregisterRecipientID(Recipient* recipient, const UID& id)
{
    ztk::single_lock guard(m_recipientsLock, true);
    const auto found = m_recipients.find(id);
    if (found == m_recipients.end())
        return;
    std::vector<Recipient*>& list = found->second;
    list.erase(std::remove(list.begin(), list.end(), recipient), list.end());
    // Ids without recipients are not kept, so send finds no entry for them and returns false.
    if (list.empty())
        m_recipients.erase(found);
}

void SenderImp::onRemoveRecipient(Recipient* recipient)
{
    ztk::single_lock guard(m_recipientsLock, true);
    for (auto entry = m_recipients.begin(); entry != m_recipients.end();) {
        std::vector<Recipient*>& list = entry->second;
        list.erase(std::remove(list.begin(), list.end(), recipient), list.end());
        // erase invalidates the current iterator, so the loop goes on from the one it returns.
        entry = list.empty() ? m_recipients.erase(entry) : std::next(entry);
    }
}

bool SenderImp::isRegistered(Recipient* recipient, const UID& id) const
{
    ztk::single_lock guard(m_recipientsLock, true);
    const auto found = m_recipients.find(id);
    return found != m_recipients.end() &&
           std::find(found->second.begin(), found->second.end(), recipient) != found->second.end();
}

// Takes no lock. A filter may walk the queue because post calls it with the queue lock held.
Queue::const_iterator SenderImp::beginQueue() const
{
    return m_queue.begin();
}

Queue::iterator SenderImp::beginQueue()
{
    return m_queue.begin();
}

Queue::const_iterator SenderImp::endQueue() const
{
    return m_queue.end();
}

Queue::iterator SenderImp::endQueue()
{
    return m_queue.end();
}

Queue SenderImp::takeQueue()
{
    Queue taken;
    ztk::single_lock guard(m_queueLock, true);
    taken.swap(m_queue);
    return taken;
}

// Puts the messages in front of those posted meanwhile, which keeps the posting order: with 3 left
// over and 4 posted since, the queue becomes 3, 4. The list handed in ends up empty.
void SenderImp::restoreQueue(Queue& taken)
{
    ztk::single_lock guard(m_queueLock, true);
    m_queue.splice(m_queue.begin(), taken);
}

} // namespace ZMsg

/*
 * Passes a recipient's registrations on to its sender and defines the destructors of the library's
 * interfaces.
 */
#include "ZMsg/Recipient.h"

#include "ZMsg/Notification.h"

namespace ZMsg {

ResultRecipient::~ResultRecipient() = default;

IFilter::~IFilter() = default;

Sender::~Sender() = default;

Recipient::Recipient(Sender& sender) : m_sender(&sender) {}

Recipient::~Recipient()
{
    // The derived part is already destroyed here, so the sender must drop its pointer before
    // anything can be delivered to it.
    m_sender->onRemoveRecipient(this);
}

void Recipient::addID(const UID& id)
{
    m_sender->registerRecipientID(this, id);
}

void Recipient::removeID(const UID& id)
{
    m_sender->unregisterRecipientID(this, id);
}

namespace Notification {

ISimpleNotification::ISimpleNotification() = default;

ISimpleNotification::~ISimpleNotification() = default;

} // namespace Notification

} // namespace ZMsg

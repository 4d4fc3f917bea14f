/*
 * Maps numbers to shared handlers and calls the one registered under a number when Notify is given
 * it.
 */
#include "Zfw/Ctrl/InlineEditors/Sender.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

Sender::Sender() = default;
Sender::Sender(const Sender& other) = default;
Sender& Sender::operator=(const Sender& other) = default;
Sender::~Sender() = default;

bool Sender::setHandler(unsigned long number, Handler handler)
{
    auto [place, added] = handlers.insert_or_assign(number, std::move(handler));
    // True for a new number, false when an existing handler was replaced.
    return added;
}

ZMsg::Notification::ISimpleNotification* Sender::getHandler(unsigned long number) const
{
    auto found = handlers.find(number);
    return found == handlers.end() ? nullptr : found->second.get();
}

bool Sender::eraseHandler(unsigned long number)
{
    return handlers.erase(number) != 0;
}

bool Sender::Notify(unsigned long number)
{
    auto found = handlers.find(number);
    // A null handler can be registered, but it counts as absent here: Notify returns false.
    if (found == handlers.end() || !found->second)
        return false;
    Handler handler = found->second;  // the handler may erase itself
    handler->notify();
    return true;
}

void Sender::clear()
{
    handlers.clear();
}

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw

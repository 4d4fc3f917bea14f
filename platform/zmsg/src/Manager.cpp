#include "ZMsg/Manager.h"

namespace ZMsg {

Manager::Manager() = default;

Manager::Manager(const Manager& other) = default;

Manager& Manager::operator=(const Manager& other) = default;

Manager::~Manager() = default;

void Manager::flushQueue()
{
    Queue queue = takeQueue();
    while (!queue.empty()) {
        const QueueItem item = queue.front();
        queue.pop_front();
        send(item.first, item.second, false);
    }
}

} // namespace ZMsg

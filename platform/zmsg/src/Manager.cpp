#include "ZMsg/Manager.h"

namespace ZMsg {

Manager::Manager() = default;

Manager::Manager(const Manager& other) = default;

Manager& Manager::operator=(const Manager& other) = default;

Manager::~Manager() = default;

// A recipient's exception ends the flush; the messages not yet delivered go back to the queue.
void Manager::flushQueue()
{
    Queue queue = takeQueue();
    while (!queue.empty()) {
        const QueueItem item = queue.front();
        queue.pop_front();
        try {
            send(item.first, item.second, false);
        } catch (...) {
            restoreQueue(queue);
            throw;
        }
    }
}

} // namespace ZMsg

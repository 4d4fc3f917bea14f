/*
 * Gives UIDs their values from one atomic counter starting at 1, leaving 0 as null.
 */
#include "ZMsg/Message.h"

#include <atomic>

namespace ZMsg {

namespace {

std::atomic<unsigned long long> g_lastUID{0};

} // namespace

void UID::createUID()
{
    m_value = ++g_lastUID;
}

Message::Message(const UID& id) : m_uid(id) {}

Message::~Message() = default;

} // namespace ZMsg

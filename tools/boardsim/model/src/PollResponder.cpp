/*
 * Counts the poll bytes it receives and answers just one of them, the one after m_unanswered polls
 * have gone by: with 2, the third poll is answered. Without that number no poll is answered.
 */
#include "boardsim/PollResponder.h"

namespace boardsim {

PollResponder::PollResponder(uint8_t poll, uint8_t answer, std::optional<unsigned> unanswered)
    : m_poll(poll), m_answer(answer), m_unanswered(unanswered)
{
}

bool PollResponder::polled()
{
    ++m_polls;
    return m_unanswered && m_polls == *m_unanswered + 1;
}

std::vector<uint8_t> PollResponder::received(const uint8_t* data, size_t count)
{
    std::vector<uint8_t> answers;
    for (size_t i = 0; i < count; ++i)
        if (data[i] == m_poll && polled())
            answers.push_back(m_answer);
    return answers;
}

bool PollSlave::write(uint8_t value)
{
    if (!m_responder.received(&value, 1).empty())
        m_answered = true;
    return true;
}

uint8_t PollSlave::read()
{
    // The answer is handed out once; later reads give 0x00 again.
    const bool answered = m_answered;
    m_answered = false;
    return answered ? m_responder.answer() : 0x00;
}

} // namespace boardsim

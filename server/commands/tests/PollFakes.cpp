/*
 * Puts the simulator's poll responder behind a fake serial line and a fake I2C feature. On the
 * line, Write feeds the responder and queues its replies at once, and Read takes them from the
 * queue or reports a time-out. On I2C, Write passes bytes to the slave and Read asks it for each
 * byte as needed. `answer` sets up the responder and has to come before the writes it should react
 * to.
 */
#include "PollFakes.h"

#include <kcl/VariantArray.h>

namespace polltest {
namespace {

// What PollLine::Read returns when it can't supply the bytes asked for.
constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);

SAFEARRAY* bytesArray(const std::vector<unsigned char>& bytes)
{
    kcl::detail::NewVariantArray array(static_cast<long>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        V_VT(&array.elements()[i]) = VT_UI1;
        V_UI1(&array.elements()[i]) = bytes[i];
    }
    return array.release();
}

std::vector<unsigned char> bytesIn(SAFEARRAY* data)
{
    const kcl::detail::VariantArrayReader reader(data);
    std::vector<unsigned char> bytes;
    for (long i = 0; i < reader.count(); ++i)
        bytes.push_back(kcl::detail::toByte(reader.at(i)));
    return bytes;
}

} // namespace

void PollLine::answer(unsigned char poll, unsigned char answer, std::optional<unsigned> unanswered)
{
    std::lock_guard<std::mutex> held(lock);
    // Replaces an earlier responder, along with its state, but keeps replies already queued.
    m_board.emplace(poll, answer, unanswered);
}

STDMETHODIMP PollLine::Write(IKV_Transaction*, long, SAFEARRAY* data)
{
    std::lock_guard<std::mutex> held(lock);
    // Checked first, so a failed write leaves no trace in `written` or `ratesAtWrite` and never
    // reaches the responder.
    if (FAILED(failWrites))
        return failWrites;
    const std::vector<unsigned char> bytes = bytesIn(data);
    written.insert(written.end(), bytes.begin(), bytes.end());
    ratesAtWrite.push_back(rate);
    if (m_board)
        for (unsigned char reply : m_board->received(bytes.data(), bytes.size()))
            m_replies.push_back(reply);
    return S_OK;
}

STDMETHODIMP PollLine::Read(IKV_Transaction*, long, long count, SAFEARRAY** data)
{
    std::lock_guard<std::mutex> held(lock);
    // Fails at once without waiting, as replies are queued during Write and the time-out argument
    // is unused. The queue stays as it is, so a later read can still get those bytes.
    if (m_replies.size() < static_cast<size_t>(count) || count < 1)
        return kTimeOut;
    std::vector<unsigned char> bytes(m_replies.begin(), m_replies.begin() + count);
    m_replies.erase(m_replies.begin(), m_replies.begin() + count);
    // Repeats the last byte: a read of one byte 0x41 returns 0x41, 0x41. back() is valid because
    // count is at least 1 here.
    if (answerTwoBytes)
        bytes.push_back(bytes.back());
    *data = bytesArray(bytes);
    return S_OK;
}

STDMETHODIMP PollLine::SetBaudRate(IKV_Transaction*, long value)
{
    std::lock_guard<std::mutex> held(lock);
    rates.push_back(value);
    rate = value;
    return S_OK;
}

STDMETHODIMP PollLine::BaudRate(long* value)
{
    std::lock_guard<std::mutex> held(lock);
    *value = rate;
    return S_OK;
}

STDMETHODIMP PollLine::JoinTransaction(IKV_Transaction*)
{
    std::lock_guard<std::mutex> held(lock);
    ++joins;
    return S_OK;
}

void PollI2C::answer(unsigned char poll, unsigned char answer, std::optional<unsigned> unanswered)
{
    std::lock_guard<std::mutex> held(lock);
    m_slave.emplace(boardsim::PollResponder(poll, answer, unanswered));
}

STDMETHODIMP PollI2C::Write(IKV_Transaction*, SAFEARRAY* data)
{
    std::lock_guard<std::mutex> held(lock);
    const std::vector<unsigned char> bytes = bytesIn(data);
    written.insert(written.end(), bytes.begin(), bytes.end());
    if (m_slave)
        for (unsigned char value : bytes)
            m_slave->write(value);
    return S_OK;
}

STDMETHODIMP PollI2C::Read(IKV_Transaction*, long count, SAFEARRAY** data)
{
    std::lock_guard<std::mutex> held(lock);
    std::vector<unsigned char> bytes;
    // Without a slave the read still succeeds and gives zeros; a count below 1 gives an empty
    // array.
    for (long i = 0; i < count; ++i)
        bytes.push_back(m_slave ? m_slave->read() : 0x00);
    *data = bytesArray(bytes);
    return S_OK;
}

STDMETHODIMP PollI2C::JoinTransaction(IKV_Transaction*)
{
    std::lock_guard<std::mutex> held(lock);
    ++joins;
    return S_OK;
}

} // namespace polltest

/*
 * Simulates a serial line as a queue of byte runs, each with the time it falls due, and a
 * messenger that answers from a function. Feeding appends runs; Read and TakeWaiting take bytes
 * off the front, and Write keeps each array whole until the test collects it. One mutex guards the
 * queue, the kept writes and the log of reads. Read drops it between polls, so another thread can
 * feed while a read waits.
 */
#include "SerialFakes.h"

#include <kcl/ByteArray.h>
#include <kcl/VariantArray.h>

#include <thread>

namespace serialtest {

size_t ByteLine::dueCount(Clock::time_point now) const
{
    size_t count = 0;
    for (const Run& run : m_runs)
        if (run.due <= now)
            count += run.bytes.size();
    return count;
}

// Cuts across runs: with runs of 3 and 5 bytes, a count of 4 empties the first and leaves 4 bytes
// of the second, which keep their due time. The loop has no check for an empty queue, hence the
// caller's duty to count first.
Bytes ByteLine::takeFirst(size_t count)
{
    Bytes taken;
    while (taken.size() < count) {
        Run& run = m_runs.front();
        const size_t part = std::min(run.bytes.size(), count - taken.size());
        taken.insert(taken.end(), run.bytes.begin(), run.bytes.begin() + static_cast<long>(part));
        run.bytes.erase(run.bytes.begin(), run.bytes.begin() + static_cast<long>(part));
        if (run.bytes.empty())
            m_runs.pop_front();
    }
    return taken;
}

STDMETHODIMP ByteLine::Read(IKV_Transaction*, long timeout, long count, SAFEARRAY** data)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0L, timeout));
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_reads += (m_reads.empty() ? L"" : L" ") + std::to_wstring(count) + L"/" + std::to_wstring(timeout);
        // Reads are counted only while failReads holds a failure. With failAfter 1 the first read
        // goes through and the second fails, before any byte is taken.
        if (FAILED(failReads) && ++m_readCount > failAfter)
            return failReads;
        // The run is queued before the wait loop, so the very read that triggered it can take it.
        // Setting the count to -1 makes this happen once.
        if (count == m_onReadCount) {
            m_runs.push_back({m_onRead, Clock::now()});
            m_onReadCount = -1;
        }
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // All or nothing: if fewer bytes are due they stay queued for the next read. This look
            // comes before the deadline check, so even a time-out of 0 gets bytes already due.
            if (dueCount(Clock::now()) >= static_cast<size_t>(count)) {
                const Bytes taken = takeFirst(static_cast<size_t>(count));
                *data = kcl::toSafeArray(taken.data(), static_cast<int>(taken.size()));
                return S_OK;
            }
        }
        if (Clock::now() >= deadline)
            return static_cast<HRESULT>(0x800455F0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

STDMETHODIMP ByteLine::TakeWaiting(IKV_Transaction*, long limit, SAFEARRAY** bytes)
{
    std::lock_guard<std::mutex> hold(m_lock);
    ++takes;
    // Takes what is there without waiting; a negative limit counts as 0, and no bytes give an
    // empty array with S_OK.
    const size_t count = std::min(dueCount(Clock::now()), static_cast<size_t>(std::max(0L, limit)));
    const Bytes taken = takeFirst(count);
    *bytes = kcl::toSafeArray(taken.data(), static_cast<int>(taken.size()));
    return S_OK;
}

STDMETHODIMP ByteLine::Write(IKV_Transaction*, long, SAFEARRAY* data)
{
    try {
        const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(data);
        std::lock_guard<std::mutex> hold(m_lock);
        m_written.emplace_back(bytes->data(), bytes->data() + bytes->size());
        return S_OK;
    } catch (const _com_error& error) {
        // A C++ exception must not leave a COM method, so a failed conversion goes back as its
        // HRESULT.
        return error.Error();
    }
}

STDMETHODIMP ByteLine::JoinTransaction(IKV_Transaction*)
{
    ++joins;
    return S_OK;
}

void ByteLine::feed(const Bytes& bytes, long delayMs)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs);
    // Keeps the due times in order, as on a real line: a run fed with no delay behind one due in
    // 60 ms also waits those 60 ms. Otherwise dueCount could count a later run while takeFirst
    // took bytes from an earlier one.
    if (!m_runs.empty())
        due = std::max(due, m_runs.back().due);
    m_runs.push_back({bytes, due});
}

void ByteLine::feedOnRead(const Bytes& bytes, long count)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_onRead = bytes;
    m_onReadCount = count;
}

size_t ByteLine::pending()
{
    std::lock_guard<std::mutex> hold(m_lock);
    size_t count = 0;
    for (const Run& run : m_runs)
        count += run.bytes.size();
    return count;
}

std::vector<Bytes> ByteLine::takeWritten()
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<Bytes> taken;
    taken.swap(m_written);
    return taken;
}

std::wstring ByteLine::takeReads()
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::wstring taken;
    taken.swap(m_reads);
    return taken;
}

HRESULT FakeMessenger::FinalConstruct()
{
    return SetProperty(_bstr_t(L"FeatureType"), _bstr_t(L"Messenger"));
}

// Clears the code as it hands it over, so a single call fails and the one after it works again.
HRESULT FakeMessenger::takeFailure()
{
    const HRESULT hr = failNext;
    failNext = S_OK;
    return hr;
}

STDMETHODIMP FakeMessenger::SendMessage(IKV_Transaction*, long, SAFEARRAY* message)
{
    if (const HRESULT hr = takeFailure(); FAILED(hr))
        return hr;
    const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(message);
    sent.emplace_back(bytes->data(), bytes->data() + bytes->size());
    // The answer is worked out at send time and kept, so repeated receives return the same bytes,
    // and a receive before any send returns none.
    m_answer = answer(sent.back());
    return S_OK;
}

STDMETHODIMP FakeMessenger::ReceiveMessage(IKV_Transaction*, long, SAFEARRAY** message)
{
    if (const HRESULT hr = takeFailure(); FAILED(hr))
        return hr;
    *message = kcl::toSafeArray(m_answer.data(), static_cast<int>(m_answer.size()));
    return S_OK;
}

STDMETHODIMP FakeMessenger::MaxSendSize(long* size)
{
    *size = 10;
    return S_OK;
}

STDMETHODIMP FakeMessenger::MaxReceiveSize(long* size)
{
    *size = 10;
    return S_OK;
}

STDMETHODIMP FakeMessenger::JoinTransaction(IKV_Transaction*)
{
    ++joins;
    return S_OK;
}

// The length byte counts itself and the checksum, and the checksum brings the sum of the frame to
// 0 modulo 256. Payload {0x0C} gives length 0x03, sum 0x0F and checksum 0xF1. Above 253 payload
// bytes the length no longer fits its byte.
Bytes frameOf(const Bytes& payload)
{
    Bytes frame{static_cast<unsigned char>(payload.size() + 2)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    unsigned sum = 0;
    for (unsigned char value : frame)
        sum += value;
    frame.push_back(static_cast<unsigned char>(0x100 - (sum & 0xFF)));
    return frame;
}

} // namespace serialtest

/*
 * Keeps a request from taking an older reply for its own. The messenger reports sends, payloads
 * and failures, from which the state works out whether a reply is due and how many are late.
 * settle, run before a request is written, reads off waiting bytes and then waits for the late
 * replies still owed. Both paths hand frames to frameReadOff, which keeps prints and counts other
 * frames against the late replies.
 */
#include "SerialOneLine.h"

#include "PrintFormat.h"

#include <kcl/Log.h>
#include <kcl/PreciseTime.h>

#include <algorithm>

namespace CKavrel::serialone {
namespace {

// A line that keeps failing does not pile up waits beyond this many replies.
constexpr unsigned kMostLateReplies = 8;

Bytes payloadOf(const Bytes& bytes, size_t first, size_t last)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(first) + 1, bytes.begin() + static_cast<std::ptrdiff_t>(last));
}

// Calls `frame`(first, last) for each valid frame in order, passing over bytes of none one at a
// time; the position after the last frame (0 when there is none).
template <class OnFrame>
size_t forEachFrame(const Bytes& bytes, OnFrame&& frame)
{
    size_t after = 0;
    for (size_t at = 0; at < bytes.size();) {
        const size_t last = at + bytes[at] - 1;
        if (bytes[at] >= 2 && last < bytes.size() && isValidFrame(bytes, at, last)) {
            frame(at, last);
            at = after = last + 1;
        } else {
            ++at;
        }
    }
    return after;
}

// A frame the bytes end in whose rest is still on its way gets the fragment time to come; the
// count of bytes it brought.
size_t completeLastFrame(Bytes& bytes, const ByteReader& read)
{
    const size_t start = forEachFrame(bytes, [](size_t, size_t) {});
    // The bytes after the last valid frame matter only when they open with a length that reaches
    // past the end. With 03 41 BC 05 61 the start is 3, and 3 + 5 - 5 = 3 more bytes are asked
    // for.
    if (start >= bytes.size() || bytes[start] < 2 || start + bytes[start] <= bytes.size())
        return 0;
    const std::optional<Bytes> rest = read(kFragmentMs, static_cast<long>(start + bytes[start] - bytes.size()));
    if (!rest)
        return 0;
    bytes.insert(bytes.end(), rest->begin(), rest->end());
    return rest->size();
}

} // namespace

bool isPrint(const Bytes& payload)
{
    return !payload.empty() && payload[0] == print::kPrintMark;
}

void LineState::payloadReceived(const Bytes& payload)
{
    if (!isPrint(payload))
        m_replyDue = false;
}

void LineState::receiveFailed(bool replyLate)
{
    // A reply counts as late once: the flag is cleared below, so a second report of the same
    // failure adds nothing.
    if (m_replyDue && replyLate)
        m_lateReplies = std::min(m_lateReplies + 1, kMostLateReplies);
    m_replyDue = false;
}

void LineState::frameReadOff(const Bytes& payload)
{
    if (isPrint(payload)) {
        m_prints.push_back(payload);
        return;
    }
    if (m_lateReplies > 0) {
        --m_lateReplies;
        kcl::Log::trace(2, L"[serial one]: a late reply came before the next request and was discarded");
    }
}

void LineState::takeFrames(const Bytes& bytes)
{
    forEachFrame(bytes, [&](size_t first, size_t last) { frameReadOff(payloadOf(bytes, first, last)); });
}

size_t LineState::waitForLateReplies(const ByteReader& read, long timeoutMs)
{
    size_t count = 0;
    const double start = kcl::getPreciseTime();
    while (m_lateReplies > 0) {
        // The time-out covers the wait for a frame's first byte; its rest has the fragment time on
        // top. Prints do not lower the count, so the wait goes on after them.
        const long remaining = timeoutMs - static_cast<long>((kcl::getPreciseTime() - start) * 1000.0);
        if (remaining <= 0)
            break;
        const std::optional<Bytes> first = read(remaining, 1);
        if (!first || first->empty())
            break;
        Bytes frame = *first;
        count += frame.size();
        if (frame[0] < 2)
            continue; // noise
        if (const std::optional<Bytes> rest = read(kFragmentMs, frame[0] - 1)) {
            frame.insert(frame.end(), rest->begin(), rest->end());
            count += rest->size();
        }
        // When the rest did not come, the frame is one byte long and fails the check, so it still
        // settles one late reply.
        if (isValidFrame(frame, 0, frame.size() - 1))
            frameReadOff(payloadOf(frame, 0, frame.size() - 1));
        else
            frameReadOff({}); // the late reply, broken
    }
    if (m_lateReplies > 0) {
        traceCount(2, L"[serial one]: %d late replies did not come before the next request and count as lost",
                   m_lateReplies);
        m_lateReplies = 0;
    }
    return count;
}

void LineState::settle(const WaitingReader& waiting, const ByteReader& read, long timeoutMs)
{
    size_t readOff = 0;
    // Waiting bytes go first, as a late reply among them lowers the count and shortens or spares
    // the wait below.
    if (waiting) {
        Bytes bytes = waiting();
        if (!bytes.empty()) {
            readOff = bytes.size() + completeLastFrame(bytes, read);
            takeFrames(bytes);
        }
    }
    readOff += waitForLateReplies(read, timeoutMs);
    if (readOff > 0)
        traceCount(2, L"[serial one]: read off %d bytes that came before the request", readOff);
}

std::vector<Bytes> LineState::takePrints()
{
    std::vector<Bytes> prints;
    prints.swap(m_prints);
    return prints;
}

void LineState::reset()
{
    m_replyDue = false;
    m_lateReplies = 0;
    m_prints.clear();
}

} // namespace CKavrel::serialone

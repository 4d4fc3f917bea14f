// Where a serial-one link stands on its line between requests, so that a request's reply is its
// own. Before a request the link reads off what has come since its last receive, and no request
// takes that for its reply; print messages among it are kept for the print path. A receive that
// saw nothing of the reply it waited for leaves that reply late: the next request first waits
// for it (at most its own time-out) and throws it away. A reply later than that counts as lost.
#pragma once

#include "SerialOneFrame.h"

#include <functional>
#include <vector>

namespace CKavrel::serialone {

// The bytes the stream has already received, without waiting.
using WaitingReader = std::function<Bytes()>;

class LineState {
public:
    // A request went out: its reply is due.
    void requestSent() { m_replyDue = true; }
    // A receive handed up this payload; a print leaves the reply due.
    void payloadReceived(const Bytes& payload);
    // A receive failed: `replyLate` when it timed out before any byte came, so that the reply
    // may still come; otherwise the reply came broken or the line failed.
    void receiveFailed(bool replyLate);

    // Before a request: takes what `waiting` hands over (when the stream can), completing a
    // frame cut off at its end, then reads the late replies through `read`, within `timeoutMs`.
    // The read's failures other than its time-out are raised.
    void settle(const WaitingReader& waiting, const ByteReader& read, long timeoutMs);

    // The print messages read off before requests, in order; the state keeps none.
    std::vector<Bytes> takePrints();
    // Forgets the line (connect, disconnect).
    void reset();

    unsigned lateReplies() const { return m_lateReplies; }

private:
    // The frames in bytes read off: prints kept, every other frame taken for a late reply.
    void takeFrames(const Bytes& bytes);
    void frameReadOff(const Bytes& payload);
    // The count of bytes read.
    size_t waitForLateReplies(const ByteReader& read, long timeoutMs);

    bool m_replyDue = false;
    unsigned m_lateReplies = 0;
    std::vector<Bytes> m_prints;
};

// Whether the payload is a print message (its first byte 0x0D).
bool isPrint(const Bytes& payload);

} // namespace CKavrel::serialone

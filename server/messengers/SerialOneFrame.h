// Serial-one, the framing of the chips' serial debug line: one length byte (payload + 2), the
// payload and a checksum byte that brings the sum of the frame to 0 modulo 256. Also the
// recovery of a receive that went wrong: it drains the line, finds the runs of back-to-back
// frames in what came and picks the most plausible complete frame.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace CKavrel::serialone {

using Bytes = std::vector<unsigned char>;

// The payload of a frame: at most 253 bytes, as the length byte counts the whole frame.
inline constexpr long kMaxPayload = 253;

// The two's complement of the bytes' 8-bit sum.
unsigned char checksum(const unsigned char* bytes, size_t count);

// Whether bytes `first` to `last` (inclusive) of the buffer are one frame; one byte never is.
bool isValidFrame(const Bytes& buffer, size_t first, size_t last);

// Reads `count` bytes within `timeoutMs`: the bytes, or nothing on the line's time-out; any
// other failure is raised.
using ByteReader = std::function<std::optional<Bytes>(long timeoutMs, long count)>;

// The time the recovery gives a fragment's rest to come.
inline constexpr long kFragmentMs = 200;

// A trace line of the serial-one links, written when the log lets `severity` through; `count`
// fills the format's one %d.
void traceCount(int severity, const wchar_t* format, size_t count);

// Leaves exactly one valid frame in the buffer, reading on through `read`: 0.3 s of draining,
// then at most one 200 ms read per selection round to complete a fragment. Raises EEC
// "Current operation has failed due to time out." when no complete frame is found, and the
// reader's failures other than its time-out while draining.
void recoverFrame(Bytes& buffer, const ByteReader& read);

} // namespace CKavrel::serialone

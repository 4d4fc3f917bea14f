/*
 * Turns a receive that went wrong into one good frame. recoverFrame drains the line into the
 * buffer, then settle looks there for runs of valid frames, called chains, and picks the one with
 * the most frames. Bytes after that chain are taken for a cut-off frame whose rest is read. The
 * chain's last frame then replaces the buffer; without one, recovery ends in a time-out error.
 * checksum and isValidFrame hold the frame rule that the receive and line code use too.
 */
#include "SerialOneFrame.h"

#include "LinkErrors.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>
#include <kcl/PreciseTime.h>

#include <algorithm>
#include <map>
#include <set>

namespace CKavrel::serialone {
namespace {

constexpr long kDrainMs = 300;

// A run of frames that follow each other without a gap: start -> end (inclusive).
using Chain = std::map<size_t, size_t>;

void trace(int severity, const wchar_t* text)
{
    kcl::Log::trace(severity, text);
}

void collectChain(const Bytes& buffer, size_t start, Chain& chain)
{
    while (start < buffer.size()) {
        const size_t end = start + buffer[start] - 1;
        // A length below 2 is tested first, as a length of 0 would put `end` before `start`. The
        // chain stops at the first position without a whole valid frame.
        if (buffer[start] < 2 || end >= buffer.size() || !isValidFrame(buffer, start, end))
            return;
        chain[start] = end;
        start = end + 1;
    }
}

bool startsAFrame(const std::vector<Chain>& chains, size_t position)
{
    return std::any_of(chains.begin(), chains.end(), [&](const Chain& chain) { return chain.count(position) != 0; });
}

std::vector<Chain> collectChains(const Bytes& buffer)
{
    std::vector<Chain> chains;
    Chain first;
    collectChain(buffer, 0, first);
    if (!first.empty())
        chains.push_back(std::move(first));
    for (size_t i = 1; i < buffer.size(); ++i) {
        // A chain begun here would only repeat the tail of one already found. Other positions are
        // tried even inside a frame, since that frame may be a chance match in noise.
        if (startsAFrame(chains, i))
            continue;
        Chain chain;
        collectChain(buffer, i, chain);
        if (!chain.empty())
            chains.push_back(std::move(chain));
    }
    return chains;
}

// The chain with the most frames among those not excluded, the first kept on a tie.
std::optional<size_t> selectChain(const std::vector<Chain>& chains, const std::set<size_t>& excluded)
{
    std::optional<size_t> selected;
    for (size_t i = 0; i < chains.size(); ++i)
        if (!excluded.count(i) && (!selected || chains[i].size() > chains[*selected].size()))
            selected = i;
    return selected;
}

// Reads for 0.3 s, one byte at a time, appending what comes.
void drain(Bytes& buffer, const ByteReader& read)
{
    const double start = kcl::getPreciseTime();
    size_t added = 0;
    double roundStart = start;
    do {
        roundStart = kcl::getPreciseTime();
        // A round that starts at 120 ms may wait 180 ms. The last round starts at or after 300 ms
        // and reads with a time-out of 0.
        const long remaining = std::max(0L, kDrainMs - static_cast<long>((roundStart - start) * 1000.0));
        if (const std::optional<Bytes> byte = read(remaining, 1)) {
            buffer.insert(buffer.end(), byte->begin(), byte->end());
            added += byte->size();
        }
    } while ((roundStart - start) * 1000.0 < kDrainMs);
    if (added)
        traceCount(2, L"[serial one]: error recovery code has read %d additional bytes", added);
}

// The frame the recovery settles on, if any.
std::optional<std::pair<size_t, size_t>> settle(Bytes& buffer, const ByteReader& read)
{
    std::vector<Chain> chains = collectChains(buffer);
    traceCount(2, L"[serial one]: collected %d chains of messages", chains.size());
    std::set<size_t> excluded;
    for (;;) {
        const std::optional<size_t> selected = selectChain(chains, excluded);
        if (!selected)
            return std::nullopt;
        const std::pair<size_t, size_t> last = *chains[*selected].rbegin();
        const size_t tail = buffer.size() - 1 - last.second;
        if (tail == 0)
            return last;
        // The byte after the chain is taken for the length of a cut-off frame: with a length of 5
        // and a tail of 3 bytes, 2 are still needed. At 0 or less the bytes were all there and
        // gave no valid frame, so the chain is given up.
        const long need = static_cast<long>(buffer[last.second + 1]) - static_cast<long>(tail);
        if (need <= 0) {
            excluded.insert(*selected);
            continue;
        }
        trace(2, L"[serial one]: attempt to complete the message fragment");
        std::optional<Bytes> rest;
        try {
            rest = read(kFragmentMs, need);
        } catch (...) {
            // A failure of this read counts as a time-out, unlike one while draining, which goes
            // up to the caller.
            rest.reset();
        }
        if (!rest) {
            trace(2, L"[serial one]: failed to complete the message fragment");
            return std::nullopt;
        }
        buffer.insert(buffer.end(), rest->begin(), rest->end());
        trace(2, L"[serial one]: completed the message fragment. Check message integrity");
        // Bytes are only appended, so the positions in the chains stay right. The chains still in
        // play are carried on from their last frame, as the new bytes may extend them too.
        for (size_t i = 0; i < chains.size(); ++i)
            if (!excluded.count(i))
                collectChain(buffer, chains[i].rbegin()->second + 1, chains[i]);
        const std::pair<size_t, size_t> extended = *chains[*selected].rbegin();
        if (extended.second == buffer.size() - 1) {
            trace(2, L"[serial one]: message is valid ");
            return extended;
        }
        trace(2, L"[serial one]: message is invalid");
        excluded.insert(*selected);
    }
}

} // namespace

void traceCount(int severity, const wchar_t* format, size_t count)
{
    if (kcl::Log::traces(severity))
        kcl::Log::trace(severity, kcl::format(format, static_cast<int>(count)).c_str());
}

unsigned char checksum(const unsigned char* bytes, size_t count)
{
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i];
    // The cast turns 0x100 into 0 when the sum's low byte is 0. For 03 41 the sum is 0x44 and the
    // result 0xBC.
    return static_cast<unsigned char>(0x100 - (sum & 0xFF));
}

bool isValidFrame(const Bytes& buffer, size_t first, size_t last)
{
    if (last <= first || last >= buffer.size() || buffer[first] != last - first + 1)
        return false;
    return buffer[last] == checksum(buffer.data() + first, last - first);
}

void recoverFrame(Bytes& buffer, const ByteReader& read)
{
    traceCount(3, L"[serial one]: entering error recovery with %d bytes collected", buffer.size());
    drain(buffer, read);
    const std::optional<std::pair<size_t, size_t>> frame = settle(buffer, read);
    if (!frame) {
        trace(3, L"[serial one]: leaving error recovery code with timeout");
        throw EEC(errors::ecTimeOut);
    }
    trace(3, L"[serial one]: leaving error recovery code with success");
    Bytes result(buffer.begin() + static_cast<std::ptrdiff_t>(frame->first),
                 buffer.begin() + static_cast<std::ptrdiff_t>(frame->second) + 1);
    buffer.swap(result);
}

} // namespace CKavrel::serialone

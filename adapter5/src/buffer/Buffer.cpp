/*
 * Keeps a sparse byte image as a map from start address to record, so walks run from low to high
 * addresses. Both kinds of write go through one routine that splits a range into covered parts and
 * holes. Relocating and merging build a second map and swap it in. The reading cursor is an
 * iterator into the map, so code that swaps or empties the map must set it again.
 */
#include "buffer/Buffer.h"

#include <algorithm>
#include <cstring>

namespace Kavrel {

Buffer::Buffer(std::uint32_t mergeGap) : m_cursor(m_records.end()), m_mergeGap(mergeGap) {}

void Buffer::addRecord(const RecordRef& record)
{
    // The cursor does not move here: one that stands at the end stays there until restart().
    m_records.emplace(record->address, record);
}

void Buffer::setMem(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count)
{
    writeRange(address, bytes, count, true);
}

void Buffer::fillHoles(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count)
{
    writeRange(address, bytes, count, false);
}

// Walks the records upward, with current as the first address not yet handled. With a record at
// 0x104 to 0x107, a 12-byte write at 0x100 gives a new piece 0x100 to 0x103, the covered part
// 0x104 to 0x107 and a new piece 0x108 to 0x10B.
void Buffer::writeRange(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count, bool overwrite)
{
    // 64-bit positions: a range may end exactly at 4 GiB.
    const std::uint64_t end = static_cast<std::uint64_t>(address) + count;
    std::uint64_t current = address;
    // New pieces wait here until the walk is over, so the loop does not meet its own insertions.
    std::vector<RecordRef> added;
    auto addPiece = [&](std::uint64_t to) {
        RecordRef piece(new Record(static_cast<std::uint32_t>(current), static_cast<std::uint32_t>(to - current)));
        std::memcpy(piece->data.data(), bytes + (current - address), to - current);
        added.push_back(piece);
        current = to;
    };
    for (auto& [start, record] : m_records) {
        if (current >= end)
            break;
        const std::uint64_t recordStart = record->address;
        const std::uint64_t recordEnd = recordStart + record->size();
        if (recordEnd <= current)
            continue;
        if (current < recordStart)
            addPiece(std::min(end, recordStart));
        if (current >= end)
            break;
        const std::uint64_t to = std::min(end, recordEnd);
        if (overwrite)
            std::memcpy(record->data.data() + (current - recordStart), bytes + (current - address), to - current);
        current = to;
    }
    if (current < end)
        addPiece(end);
    for (const auto& record : added)
        addRecord(record);
    if (!added.empty())
        restart();
}

void Buffer::relocate(std::uint32_t newStart)
{
    if (m_records.empty())
        return;
    // Unsigned wrap-around makes a downward move work: from 0x1000 to 0x200 the shift is
    // 0xFFFFF200, and a record at 0x1100 lands at 0x300.
    const std::uint32_t shift = newStart - getStartAddress();
    // Map keys cannot change in place, so the records are entered again under their new addresses.
    std::map<std::uint32_t, RecordRef> moved;
    for (auto& [start, record] : m_records) {
        record->address += shift;
        moved.emplace(record->address, record);
    }
    m_records.swap(moved);
    restart();
}

std::uint32_t Buffer::getStartAddress() const
{
    return m_records.empty() ? 0 : m_records.begin()->first;
}

std::uint32_t Buffer::getEndAddress() const
{
    return m_records.empty() ? 0 : m_records.rbegin()->second->end();
}

Buffer::RecordRef Buffer::nextRecord()
{
    if (m_cursor == m_records.end())
        return {};
    return (m_cursor++)->second;
}

void Buffer::clear()
{
    m_records.clear();
    m_cursor = m_records.end();
}

std::uint8_t Buffer::byteAt(std::uint32_t address) const
{
    auto after = m_records.upper_bound(address);
    if (after == m_records.begin())
        return 0xFF;
    // upper_bound gives the first record that starts after address, so the one before it is the
    // candidate; the size check then tells a covered byte from a hole.
    const Record& record = *std::prev(after)->second;
    return address - record.address < record.size() ? record.data[address - record.address] : 0xFF;
}

std::uint16_t Buffer::crc(std::uint32_t address, std::uint32_t length) const
{
    std::uint16_t crc = 0x1021;
    for (std::uint32_t offset = 0; offset < length; ++offset) {
        const std::uint8_t byte = byteAt(address + offset);
        // Takes the highest bit first. From 0x1021 an input bit 0 gives 0x2042, and an input bit 1
        // gives 0x2042 ^ 0x1021 = 0x3063.
        for (int bit = 7; bit >= 0; --bit) {
            const bool inputBit = (byte >> bit) & 1;
            const bool topBit = (crc >> 15) & 1;
            crc = static_cast<std::uint16_t>(crc << 1);
            if (inputBit != topBit)
                crc ^= 0x1021;
        }
    }
    return crc;
}

void Buffer::mergeAdjacent()
{
    std::map<std::uint32_t, RecordRef> merged;
    std::vector<RecordRef> run;
    auto closeRun = [&]() {
        if (run.size() == 1) {
            merged.emplace(run.front()->address, run.front());
        } else if (run.size() > 1) {
            const std::uint32_t start = run.front()->address;
            RecordRef joined(new Record(start, run.back()->end() - start));
            std::fill(joined->data.begin(), joined->data.end(), 0xFF);
            for (const auto& part : run)
                std::copy(part->data.begin(), part->data.end(), joined->data.begin() + (part->address - start));
            merged.emplace(start, joined);
        }
        run.clear();
    };
    for (const auto& [start, record] : m_records) {
        // With a gap of 128, a record ending at 0x110 (exclusive) is joined by one starting at
        // 0x190, while one starting at 0x191 opens a new run.
        if (!run.empty() && record->address - run.back()->end() > m_mergeGap)
            closeRun();
        run.push_back(record);
    }
    closeRun();
    m_records.swap(merged);
    restart();
}

} // namespace Kavrel

// A sparse memory image: records of bytes at start addresses, never overlapping.
#pragma once

#include "ncl/Base.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kavrel {

class Buffer : public ncl::RefCounted {
public:
    class Record : public ncl::RefCounted {
    public:
        Record() = default;
        Record(std::uint32_t address, std::uint32_t size) : address(address), data(size) {}
        std::uint32_t size() const { return static_cast<std::uint32_t>(data.size()); }
        std::uint32_t end() const { return address + size(); }

        std::uint32_t address = 0;
        std::vector<std::uint8_t> data;
    };
    using RecordRef = ncl::Ref<Record>;

    explicit Buffer(std::uint32_t mergeGap);

    // Dropped when a record with that address is already present.
    void addRecord(const RecordRef& record);
    // Writes count bytes at address: covered parts in place, holes as new records.
    void setMem(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count);
    // Writes only the bytes at addresses that no record covers yet.
    void fillHoles(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count);
    void relocate(std::uint32_t newStart);

    std::uint32_t getStartAddress() const;
    std::uint32_t getEndAddress() const;
    std::uint32_t getSize() const { return getEndAddress() - getStartAddress(); }

    // The record at the cursor, then the cursor moves on; empty at the end.
    RecordRef nextRecord();
    void restart() { m_cursor = m_records.begin(); }
    void clear();
    std::size_t recordCount() const { return m_records.size(); }

    // CRC-16, polynomial 0x1021, initial value 0x1021, over address .. address + length - 1,
    // holes counting as 0xFF.
    std::uint16_t crc(std::uint32_t address, std::uint32_t length) const;
    // Joins runs of records whose holes are at most mergeGap; holes become 0xFF.
    void mergeAdjacent();

    // A .hex or .bin file (the extension's case ignored; %NAME% tokens expanded).
    static ncl::Ref<Buffer> load(const std::string& path, std::uint32_t mergeGap);
    void save(const std::string& path) const;

    const std::map<std::uint32_t, RecordRef>& records() const { return m_records; }

private:
    // The byte at address, or 0xFF in a hole.
    std::uint8_t byteAt(std::uint32_t address) const;
    void writeRange(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count, bool overwrite);

    std::map<std::uint32_t, RecordRef> m_records;
    std::map<std::uint32_t, RecordRef>::iterator m_cursor;
    std::uint32_t m_mergeGap;
};

using BufferRef = ncl::Ref<Buffer>;

} // namespace Kavrel

#pragma once

#include "ztk/ztk_export.h"

namespace ztk {

// CRC-32 of ISO-HDLC (IEEE 802.3, zlib) over a table built once per process.
class ZTK_API Crc32 {
public:
    // 0 for a length of 0 or less.
    static int stringCrc32(const unsigned char* data, int length);

    Crc32(const Crc32&) = delete;
    Crc32& operator=(const Crc32&) = delete;
    ~Crc32();

protected:
    Crc32();

private:
    void CalcCrc32(unsigned char byte, int& crc) const;

    unsigned int* m_table;
};

} // namespace ztk

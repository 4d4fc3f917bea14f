// A record's texts as the bytes of a marshalling packet, and back. The packet comes from
// another process: reading it checks every length and count against the bytes there are.
#pragma once

#include "RecordTexts.h"

#include <cstdint>
#include <vector>

namespace dbo {

std::vector<uint8_t> encodeRecordPacket(const RecordTexts& texts);
// Throws vod::Error ("malformed database object packet") for bytes that are no whole packet.
RecordTexts decodeRecordPacket(const uint8_t* bytes, size_t size);

} // namespace dbo

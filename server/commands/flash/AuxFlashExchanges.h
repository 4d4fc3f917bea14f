// The flash exchanges over the AUX mailbox (AuxMailbox), one implementation each for the aux
// flash commands and the typed aux flash feature:
//   [0x1C, A23..0, S23..0] (L 9)  the board's CRC-16 of a range, or for FF0000/200000 the id:
//                                 reply [5, 0x1C, hi, lo, x]
//   [0x19, S15..0] (L 5)          erase a sector (0xFFFF all): reply [3, 0x0C]
//   [0x1A, F23..0, 0x0F, 0, 0, N15..0, C15..0] (L 13), then the block image in lines: a block
//   [0x10] (L 3), then the block image in lines or in frames: a fast block; reply [3, 0x0C]
#pragma once

#include "AuxMailbox.h"
#include "FlashImage.h"

#include <functional>

namespace CKavrel {

// The id (FF0000/200000: no pauses, limit 1 s) or the CRC of a range (1 ms before the length
// byte, 250 ms after it, 10 ms before each read, limit 5 s); at the limit "Unexpected command
// reply".
uint16_t auxChecksum(AuxMailbox& mailbox, uint32_t address, uint32_t size);
uint16_t auxFlashId(AuxMailbox& mailbox);

// 500 ms, then the message; reads without pause up to `limitSeconds` (at least one).
void auxErase(AuxMailbox& mailbox, uint16_t sector, double limitSeconds, const AckCheck& verdict);

enum class AuxBlockForm {
    programLines, // the 0x1A message, then lines
    fastLines,    // the 0x10 message, then lines
    fastFrames,   // the 0x10 message, then frames of the split size
};

struct AuxBlockWrite {
    AuxBlockForm form = AuxBlockForm::programLines;
    uint32_t start = 0;            // flash address of the image's first element
    unsigned long chipBufferSize = 512;
    unsigned long splitSize = 255; // frames only
    uint8_t holeByte = 0xFF;
    AckCheck verdict{.onlyNakRefuses = true};
};

// The block limit of the form: (size / 16) · 15 − 12 for lines, (size / 256) · 255 − 12 for
// frames; a chip buffer size that leaves no byte (or, for the 0x1A message, more than 16 bits
// of length) and a split size below 16 are refused.
unsigned long auxBlockLimit(const AuxBlockWrite& how);

// Every block of the image, each acknowledged within 1 s.
void auxWriteImage(AuxMailbox& mailbox, const FlashImage& image, const AuxBlockWrite& how,
                   const std::function<void(double)>& progress);

} // namespace CKavrel

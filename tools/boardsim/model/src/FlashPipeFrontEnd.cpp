/*
 * Splits the pipe's byte stream between serial-one frames and raw flash blocks. Bytes go to the
 * frame decoder until the flash expects a block; they are then collected until the length in the
 * block's own header is reached, and the flash's verdict is sent back as a frame. Partial input is
 * kept between calls, so the pipe may cut the stream anywhere.
 */
#include "boardsim/FlashPipeFrontEnd.h"

namespace boardsim {

FlashPipeFrontEnd::FlashPipeFrontEnd(std::shared_ptr<ChipFirmware> firmware, std::shared_ptr<FlashFirmware> flash)
    : m_serialOne(std::move(firmware)), m_flash(std::move(flash))
{
}

FlashPipeFrontEnd::Bytes FlashPipeFrontEnd::received(const uint8_t* data, size_t count)
{
    Bytes answers;
    size_t used = 0;
    while (used < count) {
        if (!m_inBlock && !m_flash->expectsRawBlock()) {
            // Frame by frame, so that a 0x10 arms the block before the bytes after it arrive.
            const Bytes answer = m_serialOne.received(data + used, 1);
            answers.insert(answers.end(), answer.begin(), answer.end());
            ++used;
            continue;
        }
        m_inBlock = true;
        m_block.push_back(data[used++]);
        if (m_block.size() < 8)
            continue;
        const size_t length = (static_cast<size_t>(m_block[4]) << 24) | (static_cast<size_t>(m_block[5]) << 16) |
                              (static_cast<size_t>(m_block[6]) << 8) | m_block[7];
        // The 12 extra bytes are the header and trailer: a length of 4 completes at 16 bytes.
        if (m_block.size() < length + 12)
            continue;
        if (const auto answer = m_flash->rawBlock(m_block)) {
            const Bytes framed = SerialOneFrontEnd::frame({*answer});
            answers.insert(answers.end(), framed.begin(), framed.end());
        }
        m_block.clear();
        m_inBlock = false;
    }
    return answers;
}

} // namespace boardsim

/*
 * Builds the checksum, erase and read requests, sends them through the caller's exchange and
 * checks what comes back before using it. Checksum and erase take one exchange; readFlash repeats
 * its request piece by piece and gathers the replies in one array. A reply of the wrong shape ends
 * the operation with an exception.
 */
#include "FlashRequests.h"

#include "FlashImage.h"

#include <algorithm>

namespace CKavrel {

uint16_t flashChecksum(const BoardExchange& exchange, uint32_t address, uint32_t size, const ChecksumRequest& how)
{
    BoardRequest request;
    request.i4(0x1C);
    for (const uint32_t field : {address, size})
        for (int shift = 16; shift >= 0; shift -= 8) {
            // Only the low 24 bits travel, high byte first: 0x200000 goes out as 20 00 00.
            const auto byte = static_cast<uint8_t>(field >> shift);
            how.allI4 ? request.i4(byte) : request.ui1(byte);
        }
    const FlashBytes reply = exchangeBytes(exchange, request);
    if (reply.size() != 3)
        unexpectedCommandReply();
    if (how.checkEcho && reply[0] != 0x1C)
        ackNotReceived();
    return static_cast<uint16_t>((reply[1] << 8) | reply[2]);
}

void eraseFlash(const BoardExchange& exchange, uint16_t sector, const AckCheck& check)
{
    BoardRequest request;
    request.i4(0x19).field(sector, 2);
    checkAck(exchangeBytes(exchange, request), check);
}

SAFEARRAY* readFlash(const BoardExchange& exchange, uint32_t address, uint32_t size, long maxSend,
                     const std::function<void(double)>& progress)
{
    if (maxSend < 2)
        refuseBlockSetting(L"MaxSendSize", static_cast<unsigned long>(maxSend));
    // One below the limit leaves room for the echo byte that leads the reply, and keeps the count
    // within one byte: a limit of 64 gives 63, one of 1024 gives 254.
    const uint32_t piece = static_cast<uint32_t>(std::min(maxSend, 255L) - 1);
    SAFEARRAYBOUND bound{size, static_cast<LONG>(address)};
    ArrayHolder data(SafeArrayCreate(VT_VARIANT, 1, &bound));
    if (!data)
        _com_issue_error(E_OUTOFMEMORY);
    for (uint32_t done = 0; done < size;) {
        const uint32_t count = std::min(piece, size - done);
        const uint32_t at = address + done;
        BoardRequest request;
        request.i4(0x1B).field(at, 3).ui1(static_cast<uint8_t>(count));
        const ArrayHolder reply = exchangeArray(exchange, request);
        const kcl::detail::VariantArrayReader elements(reply.get());
        if (elements.count() != static_cast<long>(count) + 1 || kcl::detail::toByte(elements.at(0)) != 0x1B)
            unexpectedCommandReply();
        for (uint32_t i = 0; i < count; ++i) {
            LONG index = static_cast<LONG>(at + i);
            // SafeArrayPutElement stores a copy, so the reply can be freed at the end of each
            // round.
            const HRESULT hr = SafeArrayPutElement(data.get(), &index, const_cast<VARIANT*>(&elements.at(static_cast<long>(i) + 1)));
            if (FAILED(hr))
                _com_issue_error(hr);
        }
        done += count;
        if (progress)
            progress(static_cast<double>(done) / static_cast<double>(size));
    }
    return data.release();
}

} // namespace CKavrel

/*
 * Splits memory ranges into board messages and joins the replies. Reads collect into an array
 * whose lower bound is the start address and release it only when it is complete; writes walk the
 * data and send each run between holes. Requests and replies pass through the local exchange, and
 * a reply that does not fit its request ends the transfer with an exception. Callers work out the
 * block limits, since the header size depends on their request.
 */
#include "RamTransfers.h"

#include "ChainLinks.h"
#include "CommandErrors.h"
#include "FlashImage.h"

#include <algorithm>
#include <exception>

namespace CKavrel::memory {
namespace {

// Frees the request array after the exchange; the reply returned belongs to the caller.
SAFEARRAY* exchange(GenericCommandFeatureDefImp* command, IKV_Transaction* transaction, const Request& request)
{
    const OwnedArray sent(request.make());
    return CommonCommandImp::exchange(command, transaction, sent.get());
}

// The total must not be zero. The callers report only from inside loops that run when there is
// something to transfer.
void reportProgress(IKV_Transaction* transaction, std::uint64_t done, std::uint64_t total)
{
    setProgress(transaction, static_cast<double>(done) / static_cast<double>(total));
}

} // namespace

void checkReadReply(const Reply& reply, std::uint8_t commandByte, std::uint32_t count)
{
    if (reply.count() != static_cast<long>(count) + 1 || reply.lowByte(0) != commandByte)
        throw ECommonCommandImp(errors::commandUnexpectedReply);
}

SAFEARRAY* blockRead(GenericCommandFeatureDefImp* command, IKV_Transaction* transaction, std::uint32_t address,
                     std::uint32_t count, long limit, const BlockRequest& request)
{
    NewData data(count, static_cast<long>(address));
    if (count > 0 && limit <= 0)
        refuseBlockSetting(L"MaxSendSize", static_cast<unsigned long>(limit));
    std::uint32_t done = 0;
    while (done < count) {
        // For 150 bytes from 0x100 with a limit of 63, the blocks are 63 bytes at 0x100, 63 at
        // 0x13F and 24 at 0x17E.
        const std::uint32_t n = std::min<std::uint32_t>(count - done, static_cast<std::uint32_t>(limit));
        const Request block = request(address + done, n);
        const Reply reply(exchange(command, transaction, block));
        checkReadReply(reply, block.commandByte(), n);
        for (std::uint32_t i = 0; i < n; ++i) {
            // Element 0 of the reply is the command byte, so the data starts at 1. Whole elements
            // are copied, not just their low bytes.
            const HRESULT copied = VariantCopy(&data.at(done + i), const_cast<VARIANT*>(&reply.at(static_cast<long>(i) + 1)));
            if (FAILED(copied))
                _com_issue_error(copied);
        }
        done += n;
        reportProgress(transaction, done, count);
    }
    return data.release();
}

SAFEARRAY* wordRead(GenericCommandFeatureDefImp* command, IKV_Transaction* transaction, std::uint16_t address,
                    std::uint16_t count)
{
    NewData data(count, address);
    // The index is wider than the count on purpose: in 16 bits, a count of 0xFFFF would wrap from
    // 0xFFFE to 0 and never end.
    for (std::uint32_t index = 0; index < count; index += 2) {
        const auto current = static_cast<std::uint16_t>(address + index);
        const Reply reply(exchange(command, transaction, Request(0x06).bigEndian(current, 2)));
        // Elements 1 and 2 must repeat the requested address, and 3 and 4 hold the word.
        if (reply.count() != 5 || (reply.lowByte(1) << 8 | reply.lowByte(2)) != current)
            throw ECommonCommandImp(errors::commandUnexpectedReply);
        // The word comes high byte first; memory holds it low byte first.
        data.setByte(index, reply.lowByte(4));
        // An odd count reads its last word whole and drops the high byte: 5 bytes take three
        // requests.
        if (index + 1 < count)
            data.setByte(index + 1, reply.lowByte(3));
        reportProgress(transaction, std::min<std::uint32_t>(index + 2, count), count);
    }
    return data.release();
}

void blockWrite(GenericCommandFeatureDefImp* command, IKV_Transaction* transaction, const DataView& data,
                std::uint32_t address, long limit, const BlockRequest& header, long attempts)
{
    const long count = data.count();
    if (count > 0 && limit <= 0)
        refuseBlockSetting(L"MaxReceiveSize", static_cast<unsigned long>(limit));
    long position = 0;
    while (position < count) {
        if (data.isHole(position)) {
            ++position;
            continue;
        }
        long n = 0;
        // The first element is no hole and the limit is positive, so n is at least 1 and the loop
        // moves on. With six elements and a hole at index 2, a large enough limit gives two
        // blocks, elements 0 to 1 and 3 to 5, each at its own address.
        while (n < limit && position + n < count && !data.isHole(position + n))
            ++n;
        Request block = header(address + static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(n));
        for (long i = 0; i < n; ++i)
            block.byte(data.lowByte(position + i));
        // The same request is sent again after any exception from the exchange or its
        // acknowledgement. The last attempt rethrows, and blocks already written stay written.
        for (long attempt = 1;; ++attempt) {
            try {
                const OwnedArray reply(exchange(command, transaction, block));
                CommonCommandImp::checkAcknowledgement(reply.get());
                break;
            } catch (...) {
                if (attempt >= attempts)
                    throw;
            }
        }
        position += n;
        reportProgress(transaction, static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(count));
    }
}

void checkSixteenBitRange(std::uint32_t address, long count)
{
    // The sum is one past the last byte, so 0xFFF0 with 16 bytes just fits and with 17 is refused.
    // It is formed in 64 bits so that it cannot wrap.
    if (static_cast<std::uint64_t>(address) + static_cast<std::uint64_t>(count) > 0x10000)
        throw ECommonCommandImp(errors::commandInvalidValue);
}

} // namespace CKavrel::memory

/*
 * Reads and writes memory through register requests that list many addresses in one message. Each
 * message holds entries of four bytes as far as they fit, then entries of one byte, and all
 * addresses of a transfer have the width that registerAddressWidth picks for the whole range. The
 * byte order is taken from the properties when the feature is loaded and reverses only the
 * four-byte groups. A position moves on only after the reply to its message has been checked.
 */
#include "RegisterMemoryCommands.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "FlashImage.h"
#include "MemoryData.h"
#include "MemoryDescriptions.h"
#include "RamTransfers.h"

#include <algorithm>

namespace CKavrel {

using namespace memory;

namespace {

// Whether the command's "Endianess" (when it has one) asks for little-endian registers;
// `current` otherwise.
bool littleEndianOf(IKV_Properties* command, bool current)
{
    // A property with any other text gives false, so `current` survives only when the property is
    // absent.
    if (!chain::hasProperty(command, L"Endianess"))
        return current;
    return std::wstring_view(chain::textOf(chain::propertyText(command, L"Endianess"))) == L"Little endian";
}

} // namespace

int registerAddressWidth(std::uint32_t first, std::uint64_t count)
{
    // The end is one past the last byte, in 64 bits so that a range at the top of the address
    // space does not wrap. 16 bytes from 0xEF end at 0xFF and take one address byte; from 0xF0
    // they end at 0x100 and take two.
    const std::uint64_t end = static_cast<std::uint64_t>(first) + count;
    if (end > 0xFFFFFF)
        return 4;
    if (end > 0xFFFF)
        return 3;
    if (end > 0xFF)
        return 2;
    return 1;
}

// ---- MemReadViaRegRead ----

void MemoryReadViaRegisterReadImp::describeParameters()
{
    describe({describing::address, describing::size, describing::fileName}, {describing::buffer});
}

STDMETHODIMP MemoryReadViaRegisterReadImp::LoadFromProperties()
{
    // The base class loads first; its failure is returned as it is and the byte order stays
    // unchanged.
    const HRESULT loaded = BufferReturnCommandImp::LoadFromProperties();
    if (FAILED(loaded))
        return loaded;
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] { m_littleEndian = littleEndianOf(this, m_littleEndian); });
}

void MemoryReadViaRegisterReadImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    setName(transaction, L"Reading memory");
    const Arguments given(arguments);
    const std::uint32_t address = given.unsigned32(0);
    const std::uint32_t size = given.unsigned32(1);
    const _bstr_t fileName = given.count() > 2 ? given.text(2) : _bstr_t();
    SAFEARRAY* data = readRange(transaction, address, size);
    deliverRead(data, fileName, fileName.length() > 0, results);
    setProgress(transaction, 1.0);
}

SAFEARRAY* MemoryReadViaRegisterReadImp::readRange(IKV_Transaction* transaction, std::uint32_t address,
                                                   std::uint32_t size)
{
    NewData data(size, static_cast<long>(address));
    // Nothing is asked of the board for an empty range; the empty array still carries the address
    // as its lower bound.
    if (size == 0)
        return data.release();
    const int width = registerAddressWidth(address, size);
    const long limit = maxSendSize(this) - 2;
    // Each entry of the request is an address and a length byte. A send size of 64 gives a limit
    // of 62, and with two address bytes at most 20 entries.
    const long maxEntries = limit / (width + 1);
    if (maxEntries <= 0)
        refuseBlockSetting(L"MaxSendSize", static_cast<unsigned long>(limit + 2));
    std::uint32_t done = 0;
    while (done < size) {
        const long cap = static_cast<long>(std::min<std::uint32_t>(static_cast<std::uint32_t>(limit), size - done));
        // Two limits apply: the data bytes in the reply and the entries in the request. With a
        // limit of 62 and 20 entries, 100 bytes are read as 15 groups and 2 single bytes, then as
        // 9 groups and 2 single bytes. At least one entry results each time, so the loop ends.
        const long quads = std::min(cap / 4, maxEntries);
        const long singles = std::min(cap - 4 * quads, maxEntries - quads);
        const long total = 4 * quads + singles;
        Request request(0x46);
        request.byte(static_cast<std::uint8_t>(width));
        std::uint32_t next = address + done;
        for (long q = 0; q < quads; ++q, next += 4)
            request.bigEndian(next, width).byte(4);
        for (long s = 0; s < singles; ++s, ++next)
            request.bigEndian(next, width).typed(VT_I4, 1);
        const OwnedArray sent(request.make());
        const Reply reply(CommonCommandImp::exchange(this, transaction, sent.get()));
        checkReadReply(reply, 0x46, static_cast<std::uint32_t>(total));
        for (long i = 0; i < total; ++i) {
            // Little-endian registers: each 4-byte group reversed (elements 4, 3, 2, 1, ...).
            const long source = (m_littleEndian && i < 4 * quads) ? (i / 4) * 4 + (3 - i % 4) + 1 : i + 1;
            const HRESULT copied = VariantCopy(&data.at(done + static_cast<std::uint32_t>(i)), const_cast<VARIANT*>(&reply.at(source)));
            if (FAILED(copied))
                _com_issue_error(copied);
        }
        done += static_cast<std::uint32_t>(total);
        setProgress(transaction, static_cast<double>(done) / static_cast<double>(size));
    }
    return data.release();
}

// ---- MemWriteViaRegWrite ----

void MemoryWriteViaRegisterWriteImp::describeParameters()
{
    describe({describing::writeData, describing::writeAddress}, {});
}

STDMETHODIMP MemoryWriteViaRegisterWriteImp::LoadFromProperties()
{
    const HRESULT loaded = GenericCommandFeatureDefImp::LoadFromProperties();
    // The failed code is raised inside comOperation under this command's name, where the read
    // command returns it directly.
    if (FAILED(loaded))
        return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
            throw kcl::Exception(L"MemoryWriteViaRegisterWrite::OnLoadFromProperties", loaded);
        });
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] { m_littleEndian = littleEndianOf(this, m_littleEndian); });
}

void MemoryWriteViaRegisterWriteImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    setName(transaction, L"Writing memory");
    const Arguments given(arguments);
    if (!isVariantArray(given.at(0)))
        throw kcl::Exception::invalidParameter();
    const DataView data(given.at(0));
    const std::uint32_t base = given.count() > 1 ? given.unsigned32(1) : 0;
    // The lower bound counts as an offset, and the unsigned sum also takes a negative one.
    const std::uint32_t first = base + static_cast<std::uint32_t>(data.lowerBound());
    const long count = data.count();
    if (count > 0) {
        const int width = registerAddressWidth(first, static_cast<std::uint64_t>(count));
        // Two bytes go to the command and the address width, and the rest is rounded down to a
        // multiple of 4: a receive size of 64 gives 60.
        const long limit = ((maxReceiveSize(this) - 2) / 4) * 4;
        // An entry is the address, one length byte and its data, so four data bytes add 5 to the
        // width and one adds 2.
        const long quadEntry = width + 5;
        const long singleEntry = width + 2;
        long position = 0;
        while (position < count) {
            const long remaining = count - position;
            const long quads = std::min(limit / quadEntry, remaining / 4);
            // Single bytes use the room the groups leave. With a limit of 60 and two address
            // bytes, 8 groups take 56 and one single byte takes the last 4, so a full message
            // writes 33 bytes.
            const long singles = std::min(remaining - 4 * quads, (limit - quads * quadEntry) / singleEntry);
            // Without this the position would stand still and the loop never end. A small limit
            // can still do: 8 with four address bytes has no room for a group of 9, but sends one
            // single byte of 6.
            if (quads <= 0 && singles <= 0)
                refuseBlockSetting(L"MaxReceiveSize", static_cast<unsigned long>(limit));
            Request request(0x47, VT_UI1);
            request.byte(static_cast<std::uint8_t>(width));
            std::uint32_t next = first + static_cast<std::uint32_t>(position);
            long at = position;
            for (long q = 0; q < quads; ++q, next += 4, at += 4) {
                request.bigEndian(next, width).byte(4);
                for (long i = 0; i < 4; ++i)
                    request.element(data.at(m_littleEndian ? at + 3 - i : at + i));
            }
            for (long s = 0; s < singles; ++s, ++next, ++at)
                request.bigEndian(next, width).typed(VT_I1, 1).element(data.at(at));
            const OwnedArray sent(request.make());
            const OwnedArray reply(CommonCommandImp::exchange(this, transaction, sent.get()));
            CommonCommandImp::checkAcknowledgement(reply.get());
            // The position moves only after the acknowledgement, so the progress counts accepted
            // bytes alone.
            position = at;
            setProgress(transaction, static_cast<double>(position) / static_cast<double>(count));
        }
    }
    *results = noResults();
    setProgress(transaction, 1.0);
}

} // namespace CKavrel

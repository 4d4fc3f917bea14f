/*
 * Carries packets through a COM stream and tells from the destination context how an object is to
 * be marshalled. On the stream a packet is a 4-byte size in the machine's byte order followed by
 * its bytes; packetSizeMax, writePacket and readPacket must agree on that layout. The writing side
 * reports failures as HRESULTs, the reading side throws vod::Error.
 */
#include "RecordMarshal.h"

#include "vod/VodError.h"

#include <algorithm>

namespace dbo {

namespace {

constexpr ULONG kReadChunk = 64 * 1024;

HRESULT writeAll(IStream* stream, const void* bytes, ULONG size)
{
    ULONG written = 0;
    const HRESULT hr = stream->Write(bytes, size, &written);
    // A stream may report success after a short write, so the count is compared as well.
    return FAILED(hr) ? hr : written == size ? S_OK : STG_E_MEDIUMFULL;
}

void readAll(IStream* stream, uint8_t* into, ULONG size)
{
    ULONG read = 0;
    if (FAILED(stream->Read(into, size, &read)) || read != size)
        throw vod::Error("malformed database object packet");
}

} // namespace

bool marshalsByValue(DWORD destinationContext, DWORD flags)
{
    return flags == MSHLFLAGS_NORMAL && (destinationContext == MSHCTX_LOCAL || destinationContext == MSHCTX_NOSHAREDMEM);
}

bool marshalsInProcess(DWORD destinationContext)
{
    return destinationContext == MSHCTX_INPROC || destinationContext == MSHCTX_CROSSCTX;
}

HRESULT freeThreadedMarshal(IMarshal** marshal)
{
    IUnknown* marshaller = nullptr;
    HRESULT hr = CoCreateFreeThreadedMarshaler(nullptr, &marshaller);
    if (FAILED(hr))
        return hr;
    hr = marshaller->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(marshal));
    // Drops the creation reference: after a successful query the caller holds the only one, after
    // a failed query this frees the marshaller.
    marshaller->Release();
    return hr;
}

DWORD packetSizeMax(const std::vector<uint8_t>& packet)
{
    return static_cast<DWORD>(sizeof(uint32_t) + packet.size());
}

HRESULT writePacket(IStream* stream, const std::vector<uint8_t>& packet)
{
    if (!stream)
        return E_INVALIDARG;
    // Checked before the size is narrowed to 32 bits; readPacket refuses packets above the same
    // limit.
    if (packet.size() > kMostPacketBytes)
        return E_OUTOFMEMORY;
    const uint32_t size = static_cast<uint32_t>(packet.size());
    const HRESULT hr = writeAll(stream, &size, sizeof size);
    return FAILED(hr) ? hr : writeAll(stream, packet.data(), size);
}

std::vector<uint8_t> readPacket(IStream* stream)
{
    uint32_t size = 0;
    readAll(stream, reinterpret_cast<uint8_t*>(&size), sizeof size);
    if (size > kMostPacketBytes)
        throw vod::Error("malformed database object packet");
    // Grown as the bytes come, so that a false size fails at the stream's end, not in the heap.
    std::vector<uint8_t> packet;
    while (packet.size() < size) {
        // A size of 150000 is read as 65536, 65536 and 18928 bytes.
        const ULONG chunk = std::min<ULONG>(kReadChunk, size - static_cast<ULONG>(packet.size()));
        packet.resize(packet.size() + chunk);
        readAll(stream, packet.data() + packet.size() - chunk, chunk);
    }
    return packet;
}

} // namespace dbo

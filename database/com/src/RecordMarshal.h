// Marshalling of a read-only database object by value: to another process it travels as the
// packet of its record's texts, which the library's unmarshaller there turns into an in-process
// copy (DatabaseObjectCopyImp), so the receiver never calls back. In the process the object
// travels as itself (free-threaded); table marshalling to other processes stays standard.
#pragma once

#include "RecordPacket.h"
#include "RecordTexts.h"

#include <objidl.h>

#include <cstdint>
#include <vector>

namespace dbo {

// The class that unmarshals the packets: created in the receiving process from this library.
// {4970949D-4087-4AF0-98A5-435954E62622}
inline constexpr CLSID CLSID_DatabaseObjectCopy = {
    0x4970949d, 0x4087, 0x4af0, {0x98, 0xa5, 0x43, 0x59, 0x54, 0xe6, 0x26, 0x22}};

// A normal marshalling to another process of the same machine.
bool marshalsByValue(DWORD destinationContext, DWORD flags);
// A marshalling inside this process (another apartment or context).
bool marshalsInProcess(DWORD destinationContext);
// A new free-threaded marshaller's IMarshal.
HRESULT freeThreadedMarshal(IMarshal** marshal);
// The packet with its size ahead of it, as the stream carries it.
HRESULT writePacket(IStream* stream, const std::vector<uint8_t>& packet);
// The bytes a packet written so takes.
DWORD packetSizeMax(const std::vector<uint8_t>& packet);
// A packet read from the stream (its size checked against kMostPacketBytes); throws vod::Error.
std::vector<uint8_t> readPacket(IStream* stream);
inline constexpr uint32_t kMostPacketBytes = 256u << 20;

// The IMarshal of a read-only database object; `Derived` gives recordTexts().
template <class Derived>
class RecordMarshal : public IMarshal {
public:
    STDMETHODIMP GetUnmarshalClass(REFIID iid, void* object, DWORD context, void* reserved, DWORD flags,
                                   CLSID* unmarshaller) override
    {
        if (!marshalsByValue(context, flags))
            return withStandard(iid, context, flags, [&](IMarshal* standard) {
                return standard->GetUnmarshalClass(iid, object, context, reserved, flags, unmarshaller);
            });
        if (!unmarshaller)
            return E_POINTER;
        *unmarshaller = CLSID_DatabaseObjectCopy;
        return S_OK;
    }

    STDMETHODIMP GetMarshalSizeMax(REFIID iid, void* object, DWORD context, void* reserved, DWORD flags,
                                   DWORD* size) override
    {
        if (!marshalsByValue(context, flags))
            return withStandard(iid, context, flags, [&](IMarshal* standard) {
                return standard->GetMarshalSizeMax(iid, object, context, reserved, flags, size);
            });
        if (!size)
            return E_POINTER;
        return packetCall([&](const std::vector<uint8_t>& packet) {
            *size = packetSizeMax(packet);
            return S_OK;
        });
    }

    STDMETHODIMP MarshalInterface(IStream* stream, REFIID iid, void* object, DWORD context, void* reserved,
                                  DWORD flags) override
    {
        if (!marshalsByValue(context, flags))
            return withStandard(iid, context, flags, [&](IMarshal* standard) {
                return standard->MarshalInterface(stream, iid, object, context, reserved, flags);
            });
        return packetCall([&](const std::vector<uint8_t>& packet) { return writePacket(stream, packet); });
    }

    // The sending side only marshals: a standard packet is unmarshalled by the standard marshaller.
    STDMETHODIMP UnmarshalInterface(IStream*, REFIID, void**) override { return E_NOTIMPL; }
    STDMETHODIMP ReleaseMarshalData(IStream*) override { return E_NOTIMPL; }
    STDMETHODIMP DisconnectObject(DWORD) override { return S_OK; }

private:
    // In the process the object is handed over as itself (it never changes and takes no lock),
    // so every apartment calls it directly and can pass it on by value; else the standard
    // marshaller.
    template <class Call>
    HRESULT withStandard(REFIID iid, DWORD context, DWORD flags, Call&& call)
    {
        IMarshal* standard = nullptr;
        const HRESULT hr = marshalsInProcess(context) ? freeThreadedMarshal(&standard)
                                                      : CoGetStandardMarshal(iid, static_cast<IUnknown*>(static_cast<IMarshal*>(this)),
                                                                             context, nullptr, flags, &standard);
        if (FAILED(hr))
            return hr;
        const HRESULT result = call(standard);
        standard->Release();
        return result;
    }

    template <class Call>
    HRESULT packetCall(Call&& call) noexcept
    {
        try {
            return call(encodeRecordPacket(static_cast<const Derived*>(this)->recordTexts()));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }
};

} // namespace dbo

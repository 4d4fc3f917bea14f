// "DeviceIDCommand": the identification text the board's firmware reports for a one-byte
// address, read with [0x30, address] over the user messenger; the reply echoes 0x30 and
// carries the text's characters.
#pragma once

#include "TypedCommandFeature.h"

namespace CKavrel {

using EDeviceID = ServerError<struct EDeviceIDTag>;

class ATL_NO_VTABLE DeviceIDImp : public TypedMessengerFeature<DeviceIDImp, IKV_DeviceID, IID_IKV_DeviceID, EDeviceID> {
public:
    STDMETHODIMP ReadDeviceId(IKV_Transaction* transaction, long address, BSTR* id) override;
    // The messenger's join, its failures reported as the device id's.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;
};

} // namespace CKavrel

// "StringID": the identification text at "Index" (0-255), read through the component's
// connected "DeviceId" feature, which also takes the command's joins. The result text is the
// text in double quotation marks and CR LF (empty quotation marks for results without one).
#pragma once

#include "CommandClasses.h"

namespace CKavrel {

class ATL_NO_VTABLE DeviceIDCommandImp
    : public ConstructedCommand<DeviceIDCommandImp, GenericCommandFeatureDefImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;

    // The device-id feature's resource (E_POINTER while not connected).
    ATL::CComPtr<IKV_Resource> getInnerResource();

private:
    IKV_DeviceIDPtr deviceId();

    LockedInner<IKV_DeviceIDPtr> m_deviceId;
};

} // namespace CKavrel

/*
 * Reads an identification text from a device through a feature that the component already has
 * connected. Connect finds that feature and keeps its inner interface in m_deviceId; execute and
 * getInnerResource both reach it through deviceId(), so they need a successful Connect first.
 * Disconnect drops the interface again, and GetResultText turns the stored results into quoted
 * text.
 */
#include "DeviceIDCommandImp.h"

#include "ChainLinks.h"
#include "ControlErrors.h"
#include "ControlFrame.h"

namespace CKavrel {
namespace {

const GUID& kFeatureSource = IID_IKV_ElectronicComponentFeature;

} // namespace

void DeviceIDCommandImp::describeParameters()
{
    describe({{.name = L"Index", .type = 1, .maxValue = 255}}, {{.name = L"String", .type = 3}});
}

STDMETHODIMP DeviceIDCommandImp::Connect()
{
    return comOperation(kFeatureSource, [&] {
        // A repeated Connect keeps the interface already held and doesn't search again.
        if (connected())
            return;
        const IKV_ElectronicComponentPtr owner = component();
        // Without an owner the search is skipped, and the null falls through to the same error as
        // a feature that isn't found.
        const IKV_ElectronicComponentFeaturePtr found =
            owner ? chain::findFeature(owner, {L"Connected", L"true", L"FeatureType", L"DeviceId"}) : nullptr;
        const IKV_DeviceIDPtr deviceId = found ? chain::innerInterface<IKV_DeviceIDPtr>(found) : nullptr;
        if (!deviceId)
            throw EDeviceID(errors::deviceIdNoFeature);
        // Stored before the flag is set, so a failed search leaves the command unconnected and a
        // later Connect tries again.
        m_deviceId.set(deviceId);
        setConnected(true);
    });
}

STDMETHODIMP DeviceIDCommandImp::Disconnect()
{
    return comOperation(kFeatureSource, [&] {
        if (!connected())
            return;
        m_deviceId.clear();
        setConnected(false);
    });
}

IKV_DeviceIDPtr DeviceIDCommandImp::deviceId()
{
    // The local pointer holds its own reference, so the interface outlives a Disconnect during the
    // call.
    IKV_DeviceIDPtr held = m_deviceId.get();
    if (!held)
        _com_issue_error(E_POINTER);
    return held;
}

ATL::CComPtr<IKV_Resource> DeviceIDCommandImp::getInnerResource()
{
    const IKV_ResourcePtr resource = chain::innerInterface<IKV_ResourcePtr>(deviceId());
    return ATL::CComPtr<IKV_Resource>(resource.GetInterfacePtr());
}

void DeviceIDCommandImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    control::startRun(transaction, L"StringID");
    const kcl::detail::VariantArrayReader values(arguments);
    // An index above 255 raises an error here and doesn't wrap round.
    const unsigned char index = control::byteOf(values.at(0));
    const IKV_DeviceIDPtr reader = deviceId();
    BSTR text = nullptr;
    chain::check(reader->ReadDeviceId(transaction, index, &text), reader, IID_IKV_DeviceID);
    // False takes over the returned BSTR without copying it, so it is freed on leaving.
    const _bstr_t held(text, false);
    *results = control::resultsOf(_variant_t(held));
    control::setProgress(transaction, 1.0);
}

STDMETHODIMP DeviceIDCommandImp::GetResultText(SAFEARRAY* results, LONG, LONG, BSTR* text)
{
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(results);
        requireArgument(text);
        const kcl::detail::VariantArrayReader values(results);
        const _bstr_t read = values.count() > 0 ? kcl::detail::toText(values.at(0)) : _bstr_t(L"");
        *text = (L"\"" + read + L"\"\r\n").Detach();
    });
}

} // namespace CKavrel

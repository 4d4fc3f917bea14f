/*
 * Hands out plug-in DDC connection objects and reads a board's device id over one. Create and
 * CreateFromCache go through the FactoryImp templates, which build, bind and connect the object;
 * Create also saves the settings that CreateFromCache reads back. ReadDeviceId uses such a cached
 * connection, so it depends on settings saved earlier: it joins the caller's transaction, sends
 * one request and polls for the reply.
 */
#include "DDCFactoryImp.h"

#include "DeviceIdReply.h"
#include "PluginDDCImp.h"

#include <kcl/PreciseTime.h>
#include <kcl/VariantArray.h>

#include <memory>

namespace CKavrel {
namespace {

using ArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

constexpr double kDeviceIdWaitMs = 200.0;

} // namespace

STDMETHODIMP DDCFactoryImp::Create(IKV_QueryProperty* source, IKV_DDC** ddc)
{
    return comOperation(IID_IKV_DDCFactory, [&] {
        createObject<PluginDDCImp>(source, ddc, L"Could not create an ddc object.");
    });
}

STDMETHODIMP DDCFactoryImp::CreateFromCache(IKV_DDC** ddc)
{
    return comOperation(IID_IKV_DDCFactory2, [&] {
        createFromCache<PluginDDCImp>(ddc, L"Could not create an ddc object.");
    });
}

STDMETHODIMP DDCFactoryImp::ReadDeviceId(IKV_Transaction* transaction, long address, BSTR* id)
{
    return comOperation(IID_IKV_DeviceID, [&] {
        requireArgument(transaction);
        requireArgument(id);
        // Checked before a connection is opened, because the address later has to fit one request
        // byte, where 256 would be cut to 0.
        requireDeviceIdAddress(address);
        IKV_DDCPtr ddc;
        HRESULT hr = CreateFromCache(&ddc);
        if (FAILED(hr))
            _com_issue_errorex(hr, static_cast<IKV_DDCFactory2*>(this), IID_IKV_DDCFactory2);
        const IKV_ResourcePtr resource(ddc);
        const IKV_MessengerPtr messenger(ddc);
        if (!resource || !messenger)
            _com_issue_error(E_NOINTERFACE);
        hr = resource->JoinTransaction(transaction);
        if (FAILED(hr))
            _com_issue_errorex(hr, resource, IID_IKV_Resource);
        const ArrayHolder request(
            integerMessage({0xC2, 0x00, 0x00, 0x04, 0x30, static_cast<unsigned char>(address)}));
        hr = messenger->SendMessage(transaction, 200, request.get());
        if (FAILED(hr))
            _com_issue_errorex(hr, messenger, IID_IKV_Messenger);
        const double start = kcl::getPreciseTime() * 1000.0;
        std::vector<unsigned char> reply;
        for (;;) {
            // The 200 ms cover the whole loop, not each receive: after 150 ms of empty replies the
            // next call is given at most 50 ms.
            const double remaining = kDeviceIdWaitMs - (kcl::getPreciseTime() * 1000.0 - start);
            if (remaining <= 0)
                throw EFactory(errors::factoryTimeOut);
            SAFEARRAY* received = nullptr;
            hr = messenger->ReceiveMessage(transaction, static_cast<long>(remaining), &received);
            if (FAILED(hr))
                _com_issue_errorex(hr, messenger, IID_IKV_Messenger);
            // Takes ownership before the bytes are read, so the array is destroyed even if
            // messageBytes throws.
            const ArrayHolder owned(received);
            reply = messageBytes(received);
            if (!reply.empty())
                break;
            Sleep(10);
        }
        *id = ddcDeviceId(reply).Detach();
    });
}

} // namespace CKavrel

// The base of the PC component's four factory features: one protocol of one plug-in device.
// Each Create makes a new plug-in connection object on a new connection; the settings of the
// last successful Create are kept in the auto-connect cache for CreateFromCache.
#pragma once

#include "PluginErrors.h"
#include "PluginObject.h"

#include "ComOperation.h"
#include "features/FeatureImp.h"
#include "project/LinkLoss.h"

#include <string>

namespace CKavrel {

class ATL_NO_VTABLE FactoryImp : public FeatureImp, public DumpDispatcherImp {
public:
    ~FactoryImp() override;

    // Stores the three and loads the protocol's properties, flagged "connectrequired" unless
    // the plug-in gave flags of its own.
    void init(const PluginPtr& proxy, int device, int protocol);

    // "<hash of the plug-in path>_<hash of the device name>_<hash of the protocol name>.txt";
    // empty without a plug-in.
    std::wstring getAutoconnectFileName();
    // Writes every property of the source (IKV_QueryProperty2) to the cache file; a source
    // without the name list or a file that cannot be written leaves nothing.
    void saveAutoconnectProperties(IKV_QueryProperty* source);
    // The cached settings, or null without a cache file.
    IKV_QueryPropertyPtr loadAutoconnectProperties();

protected:
    // The feature operations of every factory; `guid` names the class's Create interface.
    HRESULT connectFeature(const GUID& guid, bool connected);

    // Create's steps for one connection object class; the caller reports the result.
    template <class Object, class Interface>
    void createObject(IKV_QueryProperty* source, Interface** out, const wchar_t* creationFailure);
    template <class Object, class Interface>
    void createFromCache(Interface** out, const wchar_t* creationFailure);

    PluginPtr m_proxy;
    int m_device = 0;
    int m_protocol = 0;

private:
    template <class Object, class Interface>
    void makeObject(IKV_QueryProperty* source, Interface** out, const wchar_t* creationFailure, bool save);
};

// The folder of the auto-connect cache: the application data folder and "\Autodetection\".
std::wstring autoconnectFolder();
// The 32-bit hash of the cache file names over the UTF-16 code units of a text (0 when empty).
unsigned long autoconnectHash(const std::wstring& text);

// The text of Create's wrapped failure.
[[noreturn]] void rethrowAsConnectFailure();

template <class Object, class Interface>
void FactoryImp::makeObject(IKV_QueryProperty* source, Interface** out, const wchar_t* creationFailure, bool save)
{
    requireArgument(out);
    *out = nullptr;
    try {
        ATL::CComPtr<IKV_QueryProperty> heldSource(source);
        ATL::CComObject<Object>* created = nullptr;
        const HRESULT hr = ATL::CComObject<Object>::CreateInstance(&created);
        if (FAILED(hr))
            throw kcl::Exception(creationFailure, hr);
        ATL::CComPtr<ATL::CComObject<Object>> object(created);
        ATL::CComPtr<Interface> result;
        const HRESULT queried = object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(&result));
        if (FAILED(queried) && queried != E_NOINTERFACE)
            _com_issue_error(queried);
        object->bind(m_proxy, m_device, m_protocol);
        object->setDumpDispatcher(static_cast<IKV_DumpDispatcher*>(this));
        object->watchLink(static_cast<IKV_ProjectObject*>(this), connectionNumberOf(project()));
        object->allocate();
        if (source)
            source->AddRef(); // connect releases it
        object->connect(source);
        if (save)
            saveAutoconnectProperties(source);
        *out = result.Detach();
    } catch (...) {
        rethrowAsConnectFailure();
    }
}

template <class Object, class Interface>
void FactoryImp::createObject(IKV_QueryProperty* source, Interface** out, const wchar_t* creationFailure)
{
    makeObject<Object>(source, out, creationFailure, true);
}

template <class Object, class Interface>
void FactoryImp::createFromCache(Interface** out, const wchar_t* creationFailure)
{
    requireArgument(out);
    IKV_QueryPropertyPtr cached = loadAutoconnectProperties();
    if (!cached)
        throw EFactory(errors::factoryFailedToConnect, L"%s", L"No cached autoconnect props found");
    makeObject<Object>(cached, out, creationFailure, false);
}

} // namespace CKavrel

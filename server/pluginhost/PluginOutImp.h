// The base of every object that talks to a plug-in through one plug-in connection (streams,
// I2C, DDC, memory): binding to the plug-in, the connection's allocation, its connect sequence,
// its release, and the connection's properties as IKV_Properties.
#pragma once

#include "PluginProxy.h"

#include "CKavrel7.h"

#include <atlcom.h>
#include <comdef.h>

#include <string>

namespace CKavrel {

class ATL_NO_VTABLE PluginOutImp : public IKV_Properties {
public:
    PluginOutImp() = default;
    virtual ~PluginOutImp();
    PluginOutImp(const PluginOutImp&) = delete;
    PluginOutImp& operator=(const PluginOutImp&) = delete;

    void bind(const PluginPtr& proxy, int device, int protocol);
    // A new connection handle; an earlier one is released first.
    void allocate();
    // Copies the source's values of the connection's properties into the plug-in, then
    // connects. The source may be null while the plug-in reports no connection properties.
    virtual void connect(IKV_QueryProperty* source);
    // Failures are swallowed.
    virtual void disconnect() noexcept;

    // EPLUGINOUT "Property not found <name>" for a name the connection lacks (exact match).
    std::wstring getConnectionProperty(const std::wstring& name);
    void setConnectionProperty(const std::wstring& name, const std::wstring& value);

    STDMETHODIMP SetProperty(BSTR name, BSTR value) override;
    STDMETHODIMP GetProperty(BSTR name, BSTR* value) override;
    STDMETHODIMP HasProperty(BSTR name, VARIANT_BOOL* has) override;
    STDMETHODIMP RemoveProperty(BSTR name) override;
    STDMETHODIMP GetProperties(SAFEARRAY** properties) override;
    STDMETHODIMP SetProperties(SAFEARRAY* properties) override;
    STDMETHODIMP GetPropertyNames(SAFEARRAY** names) override;
    STDMETHODIMP GetPropertyFlags(BSTR name, SAFEARRAY** flags) override;
    STDMETHODIMP SetPropertyFlags(BSTR name, SAFEARRAY* flags) override;
    STDMETHODIMP HasPropertyFlag(BSTR name, BSTR flag, VARIANT_BOOL* has) override;
    STDMETHODIMP RemovePropertyFlag(BSTR name, BSTR flag) override;
    STDMETHODIMP AddPropertyFlag(BSTR name, BSTR flag) override;
    STDMETHODIMP MatchProperties(SAFEARRAY* filter, double* score) override;

protected:
    PluginPtr proxy() const { return m_proxy; }
    _bstr_t connectionName() const { return m_connectionName; }
    int connection() const { return m_connection; }
    bool isConnected() const { return m_connected; }
    bool isBound() const { return !m_proxy.empty(); }
    // The final release: disconnects if connected, then releases the connection, once.
    void releaseConnection() noexcept;

private:
    // Index of the connection property of that name, or -1.
    int findConnectionProperty(const std::wstring& name);
    void requireConnection() const;

    PluginPtr m_proxy;
    int m_device = 0;
    int m_protocol = 0;
    int m_connection = -1;
    _bstr_t m_connectionName;
    bool m_connected = false;
};

// The id and name of a transaction, for trace lines.
struct TransactionText {
    long id = 0;
    std::wstring name;
};
TransactionText describeTransaction(IKV_Transaction* transaction);

// Severity-tagged trace line, printf-style.
void traceLine(int severity, const wchar_t* format, ...);
void errorLine(int severity, const wchar_t* format, ...);

} // namespace CKavrel

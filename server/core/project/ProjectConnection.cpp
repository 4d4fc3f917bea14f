// Connecting and disconnecting a project: every feature of every component is connected in
// passes until a pass connects nothing more, the initializers run, and the tray hears of the
// server's connection state.
#include "ProjectImp.h"

#include "ComOperation.h"
#include "ConnectionState.h"
#include "connectors/TextFilter.h"
#include "tray/InfoText.h"
#include "tray/ObjectModelAccess.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>

#include <cstdint>

namespace CKavrel {
namespace {

using Features = std::vector<IKV_ElectronicComponentFeaturePtr>;

// A feature that fails with this code, and leaves error information, ends the whole connect
// instead of just staying unconnected.
constexpr HRESULT kConnectAbortCode = static_cast<HRESULT>(0x80045F75);
constexpr LONG kInitializerLifespanMs = 60000;
// The command interface of the command features, reached through its dispatch part.
constexpr GUID kCommandInterface = {0x3BD5147A, 0xF36C, 0x450F, {0xA8, 0x3F, 0x0F, 0xD1, 0x31, 0xE9, 0xBF, 0xB8}};

void traceAddress(const wchar_t* format, const void* object)
{
    kcl::Log::trace(5, kcl::format(format, static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(object)))
                           .c_str());
}

// Elements that are no dispatch objects, are null or lack the feature interface are left out, so
// callers need no null check.
Features featuresOf(const IKV_ElectronicComponentPtr& component)
{
    const OwnedSafeArray emptyFilter = textFilter({});
    SAFEARRAY* found = nullptr;
    const HRESULT hr = component->FindFeatures(emptyFilter.get(), &found);
    if (FAILED(hr))
        _com_issue_errorex(hr, component, IID_IKV_ElectronicComponent);
    const OwnedSafeArray owned(found);
    Features features;
    kcl::detail::VariantArrayReader reader(found);
    for (long index = 0; index < reader.count(); ++index) {
        const VARIANT& element = reader.at(index);
        IKV_ElectronicComponentFeaturePtr feature;
        if (V_VT(&element) == VT_DISPATCH && V_DISPATCH(&element))
            V_DISPATCH(&element)->QueryInterface(IID_IKV_ElectronicComponentFeature, reinterpret_cast<void**>(&feature));
        if (feature)
            features.push_back(feature);
    }
    return features;
}

std::wstring uidOf(const IKV_ElectronicComponentFeaturePtr& feature)
{
    BSTR uid = nullptr;
    if (FAILED(feature->get_Uid(&uid)))
        return L"";
    const _bstr_t text(uid, false);
    // A null BSTR converts to a null pointer, from which a std::wstring must not be built.
    return static_cast<const wchar_t*>(text) ? static_cast<const wchar_t*>(text) : L"";
}

// The description of the error information that the failed call left.
std::wstring failureDescription()
{
    ATL::CComPtr<IErrorInfo> info;
    // GetErrorInfo also clears the thread's error object, so the description can be read once per
    // failure. With nothing set it returns S_FALSE, which SUCCEEDED would let through.
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return L"";
    BSTR description = nullptr;
    info->GetDescription(&description);
    const _bstr_t text(description, false);
    return static_cast<const wchar_t*>(text) ? static_cast<const wchar_t*>(text) : L"";
}

void logFeatureFailure(const wchar_t* format, const IKV_ElectronicComponentFeaturePtr& feature)
{
    // Read before uidOf, whose COM call could replace the error information of the failure being
    // logged.
    const std::wstring description = failureDescription();
    kcl::Log::error(5, kcl::format(format, uidOf(feature).c_str(), description.c_str()).c_str());
}

// A failed IsConnected or Connect of a feature during the passes: the abort code ends the
// connect with that error, a failure without error information with "Unknown error"; any
// other failure leaves the feature unconnected.
void judgeConnectFailure(HRESULT hr)
{
    ATL::CComPtr<IErrorInfo> info;
    // Tested before the code, so even an abort without error information ends as "Unknown error".
    if (GetErrorInfo(0, &info) != S_OK || !info)
        throw EProject(errors::projectDetailOnly, L"Unknown error");
    // The _com_error takes over the detached reference and releases it.
    if (hr == kConnectAbortCode)
        throw _com_error(hr, info.Detach());
}

// True only when this call connected the feature. One that was connected already gives false, as
// does one whose failure is tolerated, so neither asks for another pass.
bool connectOnce(const IKV_ElectronicComponentFeaturePtr& feature)
{
    // Clears what an earlier call left on the thread; otherwise judgeConnectFailure could take old
    // error information for that of this call.
    SetErrorInfo(0, nullptr);
    VARIANT_BOOL connected = VARIANT_FALSE;
    HRESULT hr = feature->IsConnected(&connected);
    if (FAILED(hr)) {
        judgeConnectFailure(hr);
        return false;
    }
    if (connected == VARIANT_TRUE)
        return false;
    SetErrorInfo(0, nullptr);
    if (FAILED(hr = feature->Connect())) {
        judgeConnectFailure(hr);
        return false;
    }
    return true;
}

// Repeated passes let a feature connect after one it depends on, whatever their order. If A needs
// B and comes first, pass one connects B, pass two A, and pass three nothing, which ends the loop.
// This relies on a feature reporting itself connected after a successful Connect.
void connectInPasses(const Features& features)
{
    for (bool progress = true; progress;) {
        progress = false;
        for (const IKV_ElectronicComponentFeaturePtr& feature : features)
            if (connectOnce(feature))
                progress = true;
    }
}

// Connectors do not count: a project whose PC has only connectors connected is treated as not
// connected. A failed IsConnected counts as not connected.
bool isConnectedNonConnector(const IKV_ElectronicComponentFeaturePtr& feature)
{
    IKV_ConnectorPtr connector;
    if (SUCCEEDED(feature->QueryInterface(IID_IKV_Connector, reinterpret_cast<void**>(&connector))) && connector)
        return false;
    VARIANT_BOOL connected = VARIANT_FALSE;
    return SUCCEEDED(feature->IsConnected(&connected)) && connected == VARIANT_TRUE;
}

// IKV_Command::Execute (transaction, arguments, [out] results) through the command's dispatch.
void executeCommand(IDispatch* command, IKV_Transaction* transaction, SAFEARRAY* arguments)
{
    // GetIDsOfNames takes non-const strings, hence the local buffer.
    OLECHAR name[] = L"Execute";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    HRESULT hr = command->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        _com_issue_error(hr);
    SAFEARRAY* results = nullptr;
    VARIANT parameters[3]; // reversed: results, arguments, transaction
    V_VT(&parameters[0]) = VT_BYREF | VT_ARRAY | VT_VARIANT;
    V_ARRAYREF(&parameters[0]) = &results;
    V_VT(&parameters[1]) = VT_ARRAY | VT_VARIANT;
    // The arguments and the transaction are only lent to the call; the caller keeps owning them,
    // so these variants are not cleared.
    V_ARRAY(&parameters[1]) = arguments;
    V_VT(&parameters[2]) = VT_DISPATCH;
    V_DISPATCH(&parameters[2]) = transaction;
    DISPPARAMS call{parameters, nullptr, 3, 0};
    hr = command->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &call, nullptr, nullptr, nullptr);
    // The results are not used. They are freed before the HRESULT is tested, so a failed call that
    // filled them leaks nothing.
    if (results)
        SafeArrayDestroy(results);
    if (FAILED(hr))
        _com_issue_error(hr);
}

// Ends the initializers' transaction once they ran: an open transaction would keep owning
// every chain that the initializers joined, and the next client transaction on such a chain
// would wait until its lifespan ran out.
class ClosedAtEnd {
public:
    explicit ClosedAtEnd(IKV_TransactionPtr transaction) : m_transaction(std::move(transaction)) {}
    ~ClosedAtEnd()
    {
        if (m_transaction)
            m_transaction->Close();
    }
    // A copy would close the same transaction a second time.
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;
    IKV_Transaction* get() const { return m_transaction; }

private:
    IKV_TransactionPtr m_transaction;
};

} // namespace

STDMETHODIMP ProjectImp::Connect()
{
    return comOperation(CLSID_Project, [&] {
        kcl::Log::trace(5, L"Project is connecting");
        try {
            // A project that is already connected succeeds here, without running the initializers
            // or posting to the tray again.
            if (!connectUnderLock())
                return;
            runInitializers();
            postConnectionState();
        } catch (...) {
            // Undoes a partial connect. The project's lock from connectUnderLock is released by
            // now, and the connected flag decides whether there is anything to undo: after a
            // failure before it was set, Disconnect changes nothing.
            Disconnect();
            throw;
        }
        kcl::Log::trace(5, L"Project is connected");
    });
}

bool ProjectImp::connectUnderLock()
{
    const ProjectLockHolder lock = m_state->lockOnly();
    if (m_state->isConnected())
        return false;
    // Listed before the flag is set, so a failing FindFeatures leaves the project unconnected.
    Features features;
    for (const IKV_ElectronicComponentPtr& component : m_components)
        for (const IKV_ElectronicComponentFeaturePtr& feature : featuresOf(component))
            features.push_back(feature);
    // Set before any feature connects, since Disconnect does its work only on a project marked
    // connected.
    m_state->setConnected(true);
    // The links made from here on belong to this connection (LinkLoss.h).
    InterlockedIncrement(&m_connectionNumber);
    for (const IKV_ElectronicComponentFeaturePtr& feature : features) {
        SetErrorInfo(0, nullptr);
        // A feature that cannot load is logged and still takes part in the passes.
        if (FAILED(feature->LoadFromProperties()))
            logFeatureFailure(L"Error when loading from properties of feature with uid %s: %s", feature);
    }
    const std::wstring dump = info::projectText(*projectViewOf(IKV_ProjectPtr(static_cast<IKV_Project2*>(this))));
    kcl::Log::trace(1, kcl::format(L"Project dump: %s", dump.c_str()).c_str());
    connectInPasses(features);

    const IKV_ElectronicComponentPtr pc = pcComponent();
    if (!pc)
        _com_issue_error(E_POINTER);
    bool pcConnected = false;
    for (const IKV_ElectronicComponentFeaturePtr& feature : featuresOf(pc))
        if (isConnectedNonConnector(feature)) {
            pcConnected = true;
            break;
        }
    // The connected flag is still set here; the catch in Connect takes the features down again.
    if (!pcConnected)
        throw EProject(errors::projectNoComponentConnected);
    return true;
}

// Each early return gives up on the remaining initializers without an error. Once the transaction
// exists, ClosedAtEnd closes it on those paths too, and after an exception.
void ProjectImp::runInitializers() noexcept
{
    try {
        const OwnedSafeArray filter = textFilter({L"FeatureType", L"Initializer", L"RunAtConnect", L"true"});
        SAFEARRAY* found = nullptr;
        if (FAILED(FindFeatures(filter.get(), &found)) || !found)
            return;
        const OwnedSafeArray owned(found);
        VARTYPE type = VT_EMPTY;
        // The reader is given only a one-dimensional array of VARIANTs.
        if (SafeArrayGetDim(found) != 1 || FAILED(SafeArrayGetVartype(found, &type)) || type != VT_VARIANT)
            return;
        kcl::detail::VariantArrayReader initializers(found);
        if (initializers.count() == 0)
            return;
        IKV_TransactionPtr created;
        if (FAILED(CreateTransaction(kInitializerLifespanMs, &created)) || !created)
            return;
        const ClosedAtEnd transaction(created);
        const OwnedSafeArray arguments = textFilter({});
        for (long index = 0; index < initializers.count(); ++index) {
            const VARIANT& element = initializers.at(index);
            if (V_VT(&element) != VT_DISPATCH || !V_DISPATCH(&element))
                return;
            IDispatchPtr command;
            IKV_ResourcePtr resource;
            V_DISPATCH(&element)->QueryInterface(kCommandInterface, reinterpret_cast<void**>(&command));
            V_DISPATCH(&element)->QueryInterface(IID_IKV_Resource, reinterpret_cast<void**>(&resource));
            // The initializer joins the transaction before its command runs in it.
            if (!resource || FAILED(resource->JoinTransaction(transaction.get())) || !command)
                return;
            executeCommand(command, transaction.get(), arguments.get());
        }
    } catch (...) {
        // best effort: the connect succeeds without the initializers
    }
}

STDMETHODIMP ProjectImp::Disconnect()
{
    return comOperation(CLSID_Project, [&] {
        traceAddress(L"Project 0x%llx is disconnecting", this);
        bool changed = false;
        try {
            changed = disconnectUnderLock();
        } catch (...) {
            // The flag may have been cleared before the failure, so the tray is told the state
            // even then.
            postConnectionState();
            throw;
        }
        if (!changed)
            return;
        postConnectionState();
        traceAddress(L"Project 0x%llx is disconnected", this);
    });
}

bool ProjectImp::disconnectUnderLock()
{
    // disconnectAfterLinkLoss calls Disconnect while it holds this lock, so the same thread must
    // be able to take it again.
    const ProjectLockHolder lock = m_state->lockOnly();
    if (!m_state->isConnected())
        return false;
    m_state->setConnected(false);
    // Cancelled before the features go down, so that no transaction is left open on a feature
    // being disconnected.
    m_transactions.cancelAllExistingTransactions();
    for (const IKV_ElectronicComponentPtr& component : m_components)
        for (const IKV_ElectronicComponentFeaturePtr& feature : featuresOf(component)) {
            SetErrorInfo(0, nullptr);
            // A feature that fails to disconnect is not saved. Either failure is only logged, and
            // the loop goes on to the remaining features.
            if (FAILED(feature->Disconnect()) || FAILED(feature->SaveToProperties()))
                logFeatureFailure(L"Error when disconnecting feature with uid %s: %s", feature);
        }
    return true;
}

} // namespace CKavrel

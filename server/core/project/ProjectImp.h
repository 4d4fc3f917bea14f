// Project: one board set-up inside the server: its electronic components (the PC component
// first), its connected state, its transactions, and its end of life. Only the repository makes
// projects; the project removes itself from the repository's list when it disposes itself.
//
// Life: a release that leaves the count at the weak references of the project's own objects plus
// one (the repository list's entry) disconnects the project, disposes its components and removes
// it from the list, unless its property "KeepAlive" is exactly "true".
#pragma once

#include "CKavrel7.h"
#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "LinkLoss.h"
#include "ProjectState.h"
#include "ServerPointers.h"
#include "properties/PropertyImp.h"
#include "transactions/ProjectTransactions.h"

#include <atlcom.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CKavrel {

class ATL_NO_VTABLE ProjectImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Project, &IID_IKV_Properties, &IID_IKV_TransactionManager,
                                        &IID_IKV_TransactionManager2>,
      public CMultiDispatch<ProjectImp, IKV_Project2, IKV_TransactionManager2, PropertyImp>,
      public Debug::DbgRefCounter {
public:
    using Components = std::vector<IKV_ElectronicComponentPtr>;

    BEGIN_COM_MAP(ProjectImp)
        COM_INTERFACE_ENTRY2(IKV_Project, IKV_Project2)
        COM_INTERFACE_ENTRY(IKV_Project2)
        COM_INTERFACE_ENTRY2(IKV_TransactionManager, IKV_TransactionManager2)
        COM_INTERFACE_ENTRY(IKV_TransactionManager2)
        COM_INTERFACE_ENTRY(IKV_Properties)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_Project2)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(ProjectImp)
        MULTI_DISPATCH_ENTRY(IKV_Project, IID_IKV_Project, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Project2, IID_IKV_Project2, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_TransactionManager, IID_IKV_TransactionManager, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Properties, IID_IKV_Properties, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_TransactionManager2, IID_IKV_TransactionManager2, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    // The kernel objects, the PC component, a new "Project instance uid", the monitor thread.
    HRESULT FinalConstruct();
    // Stops the monitor thread and closes the kernel objects.
    void FinalRelease();
    // The self-disposing release (see the header comment).
    ULONG InternalRelease();

    // A new project, not yet in the repository's list. kcl::Exception "Could not create a COM
    // project object" with the creation's HRESULT.
    static IKV_ProjectPtr create();

    STDMETHODIMP CreateElectronicComponent(IKV_DatabaseObject* databaseObject,
                                           IKV_ElectronicComponent** component) override;
    STDMETHODIMP RemoveElectronicComponent(IKV_ElectronicComponent* component) override;
    STDMETHODIMP GetElectronicComponent(BSTR instanceId, IKV_ElectronicComponent** component) override;
    STDMETHODIMP FindElectronicComponent(SAFEARRAY* filter, IKV_ElectronicComponent** component) override;
    STDMETHODIMP FindElectronicComponents(SAFEARRAY* filter, SAFEARRAY** components) override;
    STDMETHODIMP FindFeatures(SAFEARRAY* filter, SAFEARRAY** features) override;
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP Save(SAFEARRAY** projectContent, SAFEARRAY** userContent) override;
    STDMETHODIMP AddWeakReference() override;
    STDMETHODIMP RemoveWeakReference() override;
    STDMETHODIMP CreateObject(BSTR creationString, IDispatch** object) override;
    STDMETHODIMP IsConnected(VARIANT_BOOL* connected) override;
    STDMETHODIMP get_InstanceUid(BSTR* uid) override;

    STDMETHODIMP GetConnectRequiredProperties(IDispatch* object, SAFEARRAY** references) override;

    STDMETHODIMP CreateTransaction(LONG lifespan, IKV_Transaction** transaction) override;
    STDMETHODIMP GetTransactions(SAFEARRAY** transactions) override;
    STDMETHODIMP AddTransactionCallback(IKV_TransactionCallback* callback) override;
    STDMETHODIMP RemoveTransactionCallback(IKV_TransactionCallback* callback) override;
    STDMETHODIMP CreateTransactionGroup(LONG lifespan, IKV_Transaction** group) override;

    // The change of the connected state that connecting and disconnecting end with; takes the
    // project lock.
    void changeConnectedState(bool connected);
    // The first component whose "DBObjectUID" is the PC component's; null when there is none.
    IKV_ElectronicComponentPtr pcComponent();
    // The connected flag, read without the project lock.
    bool connectedFlag() const { return m_state && m_state->isConnected(); }
    // The number of the current connection: each connect counts one (LinkLoss.h).
    long connectionNumber() const { return m_connectionNumber; }
    // True while one of the project's transactions is open; takes no project lock.
    bool runsTransaction() { return m_transactions.anyOpen(); }
    // A link of the connection `connection` was closed: when that is still the current one and
    // the link still stands, the project disconnects on a thread of its own (LinkLoss.h). When no
    // thread can start, the project stays as it is and the link's next failure reports again.
    void linkClosed(long connection, const LinkStatePtr& link, const std::wstring& cause);
    // A placeholder connector on the PC component for the connector `fileUid` that a project
    // file names and no plug-in offers: "MissingConnector n", with the file's (flagged name,
    // value) settings and "OriginalUID"; its properties.
    IKV_PropertiesPtr addMissingConnector(const std::wstring& fileUid,
                                          const std::map<std::wstring, std::wstring>& properties);

private:
    template <class Operation>
    HRESULT guarded(Operation&& operation) noexcept;
    template <class Create>
    HRESULT createUnderLock(IKV_Transaction** result, Create&& create);

    Components copyComponents();
    bool keptAlive();
    // Disconnects, disposes the components and leaves the repository's list: 0, or 1 when a
    // step failed unexpectedly.
    ULONG disposeSelf();
    void disposeComponents(const Components& components);

    // Connecting and disconnecting (ProjectConnection.cpp): false when the state was already
    // the wanted one.
    bool connectUnderLock();
    void runInitializers() noexcept;
    bool disconnectUnderLock();
    // The link-loss thread's disconnect, when the connection is still the current one and the
    // link object still holds its connection.
    void disconnectAfterLinkLoss(long connection, const LinkState& link) noexcept;

    Components m_components;
    std::unique_ptr<ProjectState> m_state;
    ProjectTransactions m_transactions;
    volatile LONG m_weakReferences = 0;
    volatile LONG m_connectionNumber = 0;
    volatile LONG m_disposalClaimed = 0;
    volatile bool m_shuttingDown = false;
    volatile bool m_constructing = true;
};

} // namespace CKavrel

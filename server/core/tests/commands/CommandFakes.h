// Stand-ins for the command tests: command features that record how they are called, and a
// project whose transaction manager is the real one.
#pragma once

#include "CKavrel7.h"
#include "MultiDispatch.h"
#include "ServerPointers.h"
#include "features/FeatureImp.h"
#include "transactions/ProjectTransactions.h"

#include <atlcom.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace commandstest {

// What a command's Execute saw.
struct ExecutedCall {
    IKV_TransactionPtr transaction;
    bool joinedBefore = false;          // the command had joined this transaction first
    bool announcedByProject = false;    // the project's manager listed it as open
    long status = -1;                   // its status during the execution
    std::vector<_variant_t> parameters; // the converted parameters
};

enum class CommandResults { echo, none, fail };

// The input descriptions a fake command gives the parameter convertor: any values, one
// integer "Count" of 0..255, or an integer array "Data" of 0..255.
enum class CommandInputs { anything, count, bytes };

// A command feature: connected or not, a resource, answering with its parameters, with null
// results or with a failure ("The board did not answer.", 0x80045F99, source "FakeCommand").
class ATL_NO_VTABLE FakeCommand
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<FakeCommand, CKavrel::FeatureImp, IKV_Command, IKV_Resource>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_ElectronicComponentFeature, &IID_IKV_Command, &IID_IKV_Resource> {
public:
    BEGIN_COM_MAP(FakeCommand)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_Command)
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(FakeCommand)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_Command, IID_IKV_Command, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    static IKV_CommandPtr create(const wchar_t* uid, bool connected, CommandResults results = CommandResults::echo,
                                 CommandInputs inputs = CommandInputs::anything);
    static FakeCommand& of(IKV_Command* command);

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;
    STDMETHODIMP GetInputDescriptions(SAFEARRAY** descriptions) override;
    STDMETHODIMP SetInputDescriptions(SAFEARRAY* descriptions) override;
    STDMETHODIMP GetOutputDescriptions(SAFEARRAY** descriptions) override;
    STDMETHODIMP SetOutputDescriptions(SAFEARRAY* descriptions) override;
    STDMETHODIMP Execute(IKV_Transaction* transaction, SAFEARRAY* parameters, SAFEARRAY** results) override;
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;

    std::vector<ExecutedCall> calls() const;

protected:
    template <class T>
    static IKV_CommandPtr configured(const wchar_t* uid, bool connected, CommandResults results,
                                     CommandInputs inputs = CommandInputs::anything);

private:
    mutable std::mutex m_lock;
    CommandResults m_results = CommandResults::echo;
    std::vector<IKV_TransactionPtr> m_joined;
    std::vector<IKV_ValueDescriptionPtr> m_inputs;
    std::vector<ExecutedCall> m_calls;
};

// The same command without IKV_Resource.
class ATL_NO_VTABLE CommandWithoutResource : public FakeCommand {
public:
    BEGIN_COM_MAP(CommandWithoutResource)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_Command)
    END_COM_MAP()

    static IKV_CommandPtr create(const wchar_t* uid);
};

// A project that is only a transaction manager: CreateTransaction fails with "The project is
// not connected" unless it was made connected.
class ATL_NO_VTABLE CommandsProject
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<CommandsProject, IKV_Project, IKV_TransactionManager>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Project, &IID_IKV_TransactionManager> {
public:
    BEGIN_COM_MAP(CommandsProject)
        COM_INTERFACE_ENTRY(IKV_Project)
        COM_INTERFACE_ENTRY(IKV_TransactionManager)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_Project)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(CommandsProject)
        MULTI_DISPATCH_ENTRY(IKV_Project, IID_IKV_Project, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_TransactionManager, IID_IKV_TransactionManager, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    static IKV_ProjectPtr create(bool connected);

    HRESULT FinalConstruct();
    void FinalRelease();

    STDMETHODIMP AddWeakReference() override { return S_OK; }
    STDMETHODIMP RemoveWeakReference() override { return S_OK; }
    STDMETHODIMP CreateElectronicComponent(IKV_DatabaseObject*, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveElectronicComponent(IKV_ElectronicComponent*) override { return E_NOTIMPL; }
    STDMETHODIMP GetElectronicComponent(BSTR, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP FindElectronicComponent(SAFEARRAY*, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP FindElectronicComponents(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP FindFeatures(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP Connect() override { return E_NOTIMPL; }
    STDMETHODIMP Disconnect() override { return E_NOTIMPL; }
    STDMETHODIMP Save(SAFEARRAY**, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP CreateObject(BSTR, IDispatch**) override { return E_NOTIMPL; }
    STDMETHODIMP IsConnected(VARIANT_BOOL* connected) override;
    STDMETHODIMP get_InstanceUid(BSTR*) override { return E_NOTIMPL; }

    STDMETHODIMP CreateTransaction(LONG lifespan, IKV_Transaction** transaction) override;
    STDMETHODIMP GetTransactions(SAFEARRAY** transactions) override;
    STDMETHODIMP AddTransactionCallback(IKV_TransactionCallback*) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveTransactionCallback(IKV_TransactionCallback*) override { return E_NOTIMPL; }

    std::atomic<long> lastLifespan{0};

private:
    bool m_connected = false;
    CKavrel::ProjectTransactions m_transactions;
};

// The component with the project set, and with each command added and registered under its
// name; the commands keep their order.
void addCommand(IKV_ElectronicComponent* component, IKV_Command* command, const wchar_t* name);
IKV_ElectronicComponentPtr createComponent(IKV_Project* project);

} // namespace commandstest

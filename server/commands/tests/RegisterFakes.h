// The register commands' in-process fixture: a register cache feature that answers from a
// table the test fills, and a chip (the firmware messenger's board) whose register commands
// are made by their creation keys, named and connected.
#pragma once

#include "BoardFakes.h"

#include <map>

namespace boardtest {

// "FeatureType" "RegisterCache": the objects of a name or an address text, in the order added.
class ATL_NO_VTABLE TableRegisterCache
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<TableRegisterCache, CKavrel::FeatureImp, IKV_RegisterCache>,
      public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(TableRegisterCache)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_RegisterCache)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(TableRegisterCache)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_RegisterCache, IID_IKV_RegisterCache, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP RegisterDatabaseObjectsByName(BSTR name, SAFEARRAY** objects) override;
    STDMETHODIMP RegisterDatabaseObjectsByAddress(BSTR address, SAFEARRAY** objects) override;

    std::multimap<std::wstring, IKV_DatabaseObjectPtr> byName;
    std::multimap<std::wstring, IKV_DatabaseObjectPtr> byAddress;
    bool failByAddress = false;
};

// "FeatureType" "MemoryIn": bytes by address (0 where none was written), each transfer logged
// as "r <address> <count>" or "w <address> <bytes>" (hexadecimal).
class ATL_NO_VTABLE TableMemoryIn
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<TableMemoryIn, CKavrel::FeatureImp, IKV_MemoryAccessor,
                                     CKavrel::ActiveResourceImp<IKV_Resource>>,
      public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(TableMemoryIn)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_MemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(TableMemoryIn)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_MemoryAccessor, IID_IKV_MemoryAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, long address, SAFEARRAY* data) override;
    STDMETHODIMP get_StartMemory(long* address) override;
    STDMETHODIMP put_StartMemory(long) override { return S_OK; }
    STDMETHODIMP get_EndMemory(long* address) override;
    STDMETHODIMP put_EndMemory(long) override { return S_OK; }

    std::map<long, unsigned char> bytes;
    std::vector<std::string> log;
    HRESULT failWith = S_OK; // the next transfer's failure
    bool connectRefused = false;
};

// A board chip with commands made by key.
struct RegisterChip : Board {
    // The command of `key` under `uid`, "FeatureType" "Command" and "Name" `name` (the key when
    // null) and the further properties, loaded and connected.
    IKV_CommandPtr command(const wchar_t* key, const wchar_t* uid, const wchar_t* name = nullptr,
                           std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> more = {});
    // A memory-in feature added under "memin".
    ATL::CComObject<TableMemoryIn>* addMemoryIn(bool connect = true);
    // A register cache added under "cache".
    ATL::CComObject<TableRegisterCache>* addCache();

    // Runs the command; the results' values, or the failure.
    HRESULT run(IKV_Command* command, const std::vector<_variant_t>& arguments, std::vector<_variant_t>* results = nullptr);
    // The requests since the last look, each as hex bytes, separated by "; ".
    std::string takeRequests();

    HRESULT lastAdd = S_OK;
    ATL::CComPtr<IKV_Transaction> current = transaction();

private:
    size_t m_seen = 0;
};

_variant_t objectValue(IKV_DatabaseObject* object);

} // namespace boardtest

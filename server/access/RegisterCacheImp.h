// "RegisterCache": a component's registers by name and by address text, read from the chip
// database once when the cache first connects ("CacheAllRegisters" must be "true").
#pragma once

#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "GenericCommandFeatureDefImp.h"
#include "MultiDispatch.h"
#include "NumberText.h"
#include "resources/ResourceTemplates.h"

#include <map>

namespace CKavrel {

class ATL_NO_VTABLE RegisterCacheImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<RegisterCacheImp, IKV_RegisterCache, GenericCommandFeatureDefImp,
                            PassThroughResourceImp<RegisterCacheImp, IKV_Resource>>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_RegisterCache, &IID_IKV_Command, &IID_IKV_Resource,
                                        &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                        &IID_IKV_Properties, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(RegisterCacheImp)
        COM_INTERFACE_ENTRY(IKV_RegisterCache)
        GENERIC_COMMAND_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(RegisterCacheImp)
        MULTI_DISPATCH_ENTRY(IKV_RegisterCache, IID_IKV_RegisterCache, LIBID_CKavrel7)
        GENERIC_COMMAND_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

    STDMETHODIMP RegisterDatabaseObjectsByName(BSTR name, SAFEARRAY** objects) override;
    STDMETHODIMP RegisterDatabaseObjectsByAddress(BSTR address, SAFEARRAY** objects) override;

private:
    struct TextKeyLess {
        bool operator()(const _bstr_t& a, const _bstr_t& b) const
        {
            return BstrNoCaseLess()(const_cast<_bstr_t&>(a).GetBSTR(), const_cast<_bstr_t&>(b).GetBSTR());
        }
    };
    using ByText = std::multimap<_bstr_t, IKV_DatabaseObjectPtr, TextKeyLess>;
    using ByNumber = std::multimap<long, IKV_DatabaseObjectPtr>;

    void connectUnderLock();
    void load();
    void clear();
    // The first entry equal to `key` without case, then those right after it equal with case.
    static void findText(const ByText& map, BSTR key, std::vector<IKV_DatabaseObjectPtr>& found);

    ByText m_byName;
    ByNumber m_byAddress;
    ByText m_byAddressText;
};

} // namespace CKavrel

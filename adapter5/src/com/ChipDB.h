// The chip database object of the previous generation: every operation succeeds and does
// nothing; getters answer 0, an empty text or no object.
#pragma once

#include "CKavrel5Adapter.h"

#include <atlcom.h>

namespace Kavrel {

class ATL_NO_VTABLE CChipDB : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                              public ATL::IDispatchImpl<IChipDB, &IID_IChipDB, &LIBID_CKAVRELLib> {
public:
    BEGIN_COM_MAP(CChipDB)
        COM_INTERFACE_ENTRY(IChipDB)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHODIMP Load(BSTR folder) override;
    STDMETHODIMP get_ChipCount(long* count) override;
    STDMETHODIMP get_Chip(long index, IChip** chip) override;
    STDMETHODIMP get_ActiveChip(long* index) override;
    STDMETHODIMP put_ActiveChip(long index) override;
    STDMETHODIMP Detect() override;
    STDMETHODIMP get_ChipName(long index, BSTR* name) override;
    STDMETHODIMP LoadDefaults() override;
};

} // namespace Kavrel

// Counted pointers to the platform interfaces kcl uses; MinGW's comdef.h leaves these out.
#pragma once

#include <windows.h>
#include <comdef.h>

namespace kcl::detail {

using UnknownPtr = _com_ptr_t<_com_IIID<IUnknown, &IID_IUnknown>>;
using ErrorInfoPtr = _com_ptr_t<_com_IIID<IErrorInfo, &IID_IErrorInfo>>;
using CreateErrorInfoPtr = _com_ptr_t<_com_IIID<ICreateErrorInfo, &IID_ICreateErrorInfo>>;
using GlobalInterfaceTablePtr = _com_ptr_t<_com_IIID<IGlobalInterfaceTable, &IID_IGlobalInterfaceTable>>;
using ClientSecurityPtr = _com_ptr_t<_com_IIID<IClientSecurity, &IID_IClientSecurity>>;

} // namespace kcl::detail

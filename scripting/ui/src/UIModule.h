// What every COM method of the library does first: switch to the library's MFC module state,
// and turn an exception into a bare E_FAIL.
#pragma once

#include <afxwin.h>

#include <exception>

template <class Body>
HRESULT guardedCall(Body&& body) noexcept
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    try
    {
        return body();
    }
    catch (const std::exception&)
    {
        return E_FAIL;
    }
    catch (CException* e)
    {
        e->Delete();
        return E_FAIL;
    }
}

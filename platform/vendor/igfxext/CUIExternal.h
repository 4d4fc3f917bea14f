// The Intel graphics COM object over the simulated display outputs: the display walk and the
// AUX and I2C requests, carried to the DisplayPort sink.
#pragma once

#include <atlcom.h>

#include "igfxext.h"

// {6A1E3F52-0C7D-4B8E-A5D3-2F9C41B07E16}: the stand-in's own class id.
inline constexpr CLSID CLSID_CUIExternal = {0x6a1e3f52, 0x0c7d, 0x4b8e, {0xa5, 0xd3, 0x2f, 0x9c, 0x41, 0xb0, 0x7e, 0x16}};

// Fills one position of the function table that has no behaviour here; a call to it gets
// E_NOTIMPL.
#define IGFX_NOT_IMPLEMENTED(n) \
    HRESULT STDMETHODCALLTYPE Reserved##n() override { return E_NOTIMPL; }

// ATL_NO_VTABLE means the class is created only through ATL's derived object class and its
// constructor must not make virtual calls. The multi-thread model makes the reference count
// atomic; the display data itself is guarded by the lock that SimulatedIgfx takes.
class ATL_NO_VTABLE CUIExternal : public CComObjectRootEx<CComMultiThreadModel>,
                                  public CComCoClass<CUIExternal, &CLSID_CUIExternal>,
                                  public ICUIExternal {
public:
    // Clients can ask for the object by the program id without a version, which is the one
    // igfxext.h names. The threading model Both lets it be created directly in either kind of
    // apartment.
    static constexpr ATL::ClassRegistration registration{.description = L"CUIExternal Class",
                                                         .progId = L"Igfxext.CUIExternal.1",
                                                         .versionIndependentProgId = igfx::progId,
                                                         .threadingModel = L"Both"};

    // ICUIExternal has no uuid attached to its declaration, so the map entry has to name the
    // interface id itself.
    BEGIN_COM_MAP(CUIExternal)
        COM_INTERFACE_ENTRY_IID(igfx::iidExternal, ICUIExternal)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE DescribeDisplay(BSTR deviceName, long index, long* displayId, long* displayType,
                                              long* flags) override;
    // A null data or error pointer gives E_POINTER, and then no error value is written.
    HRESULT STDMETHODCALLTYPE GetDeviceData(GUID request, DWORD size, BYTE* data, long* error) override;
    HRESULT STDMETHODCALLTYPE SetDeviceData(GUID request, DWORD size, BYTE* data, long* error) override;

    // The numbers run from 3 to 42 without 12, which is DescribeDisplay. Each one must be
    // overridden or the class stays abstract; the positions themselves come from the order in
    // ICUIExternal, not from the order here.
    IGFX_NOT_IMPLEMENTED(3) IGFX_NOT_IMPLEMENTED(4) IGFX_NOT_IMPLEMENTED(5) IGFX_NOT_IMPLEMENTED(6)
    IGFX_NOT_IMPLEMENTED(7) IGFX_NOT_IMPLEMENTED(8) IGFX_NOT_IMPLEMENTED(9) IGFX_NOT_IMPLEMENTED(10)
    IGFX_NOT_IMPLEMENTED(11) IGFX_NOT_IMPLEMENTED(13) IGFX_NOT_IMPLEMENTED(14) IGFX_NOT_IMPLEMENTED(15)
    IGFX_NOT_IMPLEMENTED(16) IGFX_NOT_IMPLEMENTED(17) IGFX_NOT_IMPLEMENTED(18) IGFX_NOT_IMPLEMENTED(19)
    IGFX_NOT_IMPLEMENTED(20) IGFX_NOT_IMPLEMENTED(21) IGFX_NOT_IMPLEMENTED(22) IGFX_NOT_IMPLEMENTED(23)
    IGFX_NOT_IMPLEMENTED(24) IGFX_NOT_IMPLEMENTED(25) IGFX_NOT_IMPLEMENTED(26) IGFX_NOT_IMPLEMENTED(27)
    IGFX_NOT_IMPLEMENTED(28) IGFX_NOT_IMPLEMENTED(29) IGFX_NOT_IMPLEMENTED(30) IGFX_NOT_IMPLEMENTED(31)
    IGFX_NOT_IMPLEMENTED(32) IGFX_NOT_IMPLEMENTED(33) IGFX_NOT_IMPLEMENTED(34) IGFX_NOT_IMPLEMENTED(35)
    IGFX_NOT_IMPLEMENTED(36) IGFX_NOT_IMPLEMENTED(37) IGFX_NOT_IMPLEMENTED(38) IGFX_NOT_IMPLEMENTED(39)
    IGFX_NOT_IMPLEMENTED(40) IGFX_NOT_IMPLEMENTED(41) IGFX_NOT_IMPLEMENTED(42)

private:
    // The error of one request handed to the read (true) or the write method.
    static long serve(bool readMethod, const GUID& request, DWORD size, BYTE* data);
};

#undef IGFX_NOT_IMPLEMENTED

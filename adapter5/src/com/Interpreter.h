// The previous generation's command interface: each method runs one of the engine's
// operations and turns its failure into error information of IInterpreter.
#pragma once

#include "CKavrel5Adapter.h"
#include "engine/EngineImplementation.h"

#include "kcl/MultiDispatch.h"

#include <atlcom.h>

namespace Kavrel {

class ATL_NO_VTABLE CInterpreter
    : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
      public CKavrel::CMultiDispatch<CInterpreter, IInterpreter4, IRaw>,
      public ATL::ISupportErrorInfoImpl<&IID_IInterpreter, &IID_IInterpreter2, &IID_IInterpreter3> {
public:
    BEGIN_COM_MAP(CInterpreter)
        COM_INTERFACE_ENTRY(IInterpreter4)
        COM_INTERFACE_ENTRY2(IInterpreter3, IInterpreter4)
        COM_INTERFACE_ENTRY2(IInterpreter2, IInterpreter4)
        COM_INTERFACE_ENTRY2(IInterpreter, IInterpreter4)
        COM_INTERFACE_ENTRY(IRaw)
        COM_INTERFACE_ENTRY2(IDispatch, IInterpreter4)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(CInterpreter)
        MULTI_DISPATCH_ENTRY(IInterpreter4, IID_IInterpreter4, LIBID_CKAVRELLib)
        MULTI_DISPATCH_ENTRY(IRaw, IID_IRaw, LIBID_CKAVRELLib)
    END_MULTI_DISPATCH_MAP()

    // A client that binds to the interface's own DISPIDs reaches IInterpreter4.
    HRESULT DispatchInvokeFallback(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argError) noexcept;

    void setEngine(const EngineRef& engine) { m_engine = engine; }

    STDMETHODIMP DebugOn() override;
    STDMETHODIMP RunCode(long address) override;
    STDMETHODIMP RegisterRead(long name, long* value) override;
    STDMETHODIMP RegisterWrite(long name, long value) override;
    STDMETHODIMP NVRAMRead(long address, long size, IBuffer** buffer) override;
    STDMETHODIMP NVRAMWrite(IBuffer* buffer) override;
    STDMETHODIMP FLASHRead(long address, long size, IBuffer** buffer) override;
    STDMETHODIMP FLASHWrite(IBuffer* buffer) override;
    STDMETHODIMP RAMRead(long address, long size, IBuffer** buffer) override;
    STDMETHODIMP RAMWrite(IBuffer* buffer) override;
    STDMETHODIMP FLASHCRC(long address, long size, long* crc) override;
    STDMETHODIMP FLASHID(long* id) override;
    STDMETHODIMP FLASHErase(long sector) override;
    STDMETHODIMP Reset(long code) override;
    STDMETHODIMP AppsTestParam(long index, long value) override;
    STDMETHODIMP AppsTest(long test) override;
    STDMETHODIMP ForceSA(long timeout) override;
    // Does nothing.
    STDMETHODIMP LoadDriver(BSTR fileName) override;
    STDMETHODIMP FastFLASHWrite(IBuffer* buffer) override;
    STDMETHODIMP DebugOff() override;
    STDMETHODIMP SetBuffer(long address, long size) override;
    // The getters read the engine's fields and never fail; the setters need a project.
    STDMETHODIMP get_ShortDelay(long* ms) override;
    STDMETHODIMP put_ShortDelay(long ms) override;
    STDMETHODIMP get_LongDelay(long* ms) override;
    STDMETHODIMP put_LongDelay(long ms) override;
    STDMETHODIMP get_ShortTimeout(long* ms) override;
    STDMETHODIMP put_ShortTimeout(long ms) override;
    STDMETHODIMP get_LongTimeout(long* ms) override;
    STDMETHODIMP put_LongTimeout(long ms) override;
    STDMETHODIMP I2CWrite(long address, long registerAddress, SAFEARRAY* buffer) override;
    STDMETHODIMP I2CRead(long address, long registerAddress, long count, SAFEARRAY** buffer) override;
    // The text and CR LF on the engine's terminal.
    STDMETHODIMP Echo(BSTR message) override;
    STDMETHODIMP Cancel() override;
    // Always 0.
    STDMETHODIMP get_Progress(long* progress) override;
    // The request must come by reference (an array, or a VARIANT holding an array reference);
    // any other form is E_FAIL without error information.
    STDMETHODIMP SMTSend(long port, VARIANT request, VARIANT* response) override;
    STDMETHODIMP ForceSA2(long timeout, unsigned char sendByte, unsigned char receiveByte) override;

    // IRaw: not served, E_FAIL without error information.
    STDMETHODIMP Write(SAFEARRAY* data, long count) override;
    STDMETHODIMP Read(SAFEARRAY** data, long count, long* readCount) override;

private:
    template <class Body>
    HRESULT run(Body&& body);

    EngineRef m_engine;
};

} // namespace Kavrel

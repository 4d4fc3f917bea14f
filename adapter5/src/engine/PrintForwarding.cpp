/*
 * Passes prints from the core to the client's terminal through a small COM object.
 * createPrintListener builds the object and gives it the terminal, and each OnPrint call then goes
 * straight to that terminal.
 */
#include "engine/PrintForwarding.h"

#include <atlcom.h>

namespace Kavrel {
namespace {

class ATL_NO_VTABLE PrintListener : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                    public IKV_PrintListener {
public:
    BEGIN_COM_MAP(PrintListener)
        COM_INTERFACE_ENTRY(IKV_PrintListener)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void setTerminal(ITerminal* terminal) { m_terminal = terminal; }

    STDMETHODIMP OnPrint(BSTR text) override
    {
        if (m_terminal) {
            // An exception must not cross the COM boundary into the core. A print that fails this
            // way is lost, and the core still gets S_OK.
            try {
                m_terminal->Print(text);
            } catch (...) {
            }
        }
        return S_OK;
    }

    // The core calls the listener through its interface alone.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (count)
            *count = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

private:
    ATL::CComPtr<ITerminal> m_terminal;
};

} // namespace

ATL::CComPtr<IKV_PrintListener> createPrintListener(ITerminal* terminal)
{
    ATL::CComObject<PrintListener>* object = nullptr;
    if (FAILED(ATL::CComObject<PrintListener>::CreateInstance(&object)))
        return nullptr;
    // CreateInstance returns the object with a reference count of zero. This pointer takes the
    // first reference, which keeps the object alive during setTerminal and passes to the caller.
    ATL::CComPtr<IKV_PrintListener> listener(object);
    object->setTerminal(terminal);
    return listener;
}

} // namespace Kavrel

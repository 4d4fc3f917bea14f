// A minimal COM local server written against the bare API: the platform proof for calls,
// child objects and error info across processes under Wine.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <atomic>
#include <string>

#include "ErrorInfoHook.h"
#include "ProofServer.h"

namespace {

// Offers ProofRoot objects to other processes and also registers and unregisters itself, as
// wWinMain reads from the command line. serve publishes one ProofFactory; the factory makes roots,
// and a root makes children or fails through raise. DualObject supplies the IUnknown, IDispatch
// and ISupportErrorInfo parts of both classes. Its constructor and destructor also maintain
// g_liveObjects and g_lastActivity, which the loop in serve polls to decide when the process may
// end.
const wchar_t kProgId[] = L"KavrelProof.Root";
// Atomic because calls arrive on COM's own threads in the multithreaded apartment while the main
// thread reads the count.
std::atomic<long> g_liveObjects{0};

const UINT kIdleCheckMs = 250;
// Idle time is looked at only on a timer tick, so the process ends roughly 2 to 2.25 seconds after
// the last activity.
const DWORD kIdleGraceMs = 2000;
std::atomic<DWORD> g_lastActivity{0};

void objectCreated()
{
    ++g_liveObjects;
    g_lastActivity = GetTickCount();
}
void objectDestroyed()
{
    --g_liveObjects;
    g_lastActivity = GetTickCount();
}

bool idleLongEnough()
{
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000700 is
    // 0x800, or 2048 ms, which is past the grace period.
    return g_liveObjects == 0 && GetTickCount() - g_lastActivity >= kIdleGraceMs;
}

std::wstring modulePath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Loads the type library from this executable once per process and keeps the outcome, even a null
// after a failed load. REGKIND_NONE leaves the registry alone. The caller owns the returned
// reference; the result is null when the library or the interface is not found.
ITypeInfo* typeInfoOf(REFIID iid)
{
    static ITypeLib* lib = [] {
        ITypeLib* loaded = nullptr;
        LoadTypeLibEx(modulePath().c_str(), REGKIND_NONE, &loaded);
        return loaded;
    }();
    ITypeInfo* info = nullptr;
    if (lib)
        lib->GetTypeInfoOfGuid(iid, &info);
    return info;
}

// Attaches an error object to the current thread and hands the code back, so that a method can end
// with return raise(...). If no error object can be created, the caller still gets the code, only
// without a description.
HRESULT raise(REFIID iid, const wchar_t* description, HRESULT code)
{
    ICreateErrorInfo* create = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&create))) {
        create->SetGUID(iid);
        create->SetSource(const_cast<LPOLESTR>(kProgId));
        create->SetDescription(const_cast<LPOLESTR>(description));
        IErrorInfo* info = nullptr;
        create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
        // SetErrorInfo replaces the thread's previous error object and takes its own reference, so
        // both local references are released below.
        SetErrorInfo(0, info);
        if (info)
            info->Release();
        create->Release();
    }
    return code;
}

// IDispatch through the type library, plus IUnknown and ISupportErrorInfo, for one dual interface.
template <class Interface>
class DualObject : public Interface, public ISupportErrorInfo {
public:
    DualObject() { objectCreated(); }
    virtual ~DualObject()
    {
        if (m_typeInfo)
            m_typeInfo->Release();
        objectDestroyed();
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        // The object has two IUnknown bases. IUnknown is answered through the Interface base each
        // time, because COM compares those pointers to tell whether two interfaces belong to one
        // object.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(Interface))
            *out = static_cast<Interface*>(this);
        else if (iid == IID_ISupportErrorInfo)
            *out = static_cast<ISupportErrorInfo*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is kept in a local because m_refs no longer exists after delete this.
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        *count = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override
    {
        if (index != 0)
            return DISP_E_BADINDEX;
        *info = typeInfo();
        if (!*info)
            return E_FAIL;
        (*info)->AddRef();
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return typeInfo() ? DispGetIDsOfNames(typeInfo(), names, count, ids) : E_FAIL;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* argErr) override
    {
        if (!typeInfo())
            return E_FAIL;
        // DispInvoke calls through the vtable that the type info describes, so it needs the
        // pointer to the dual interface itself.
        return DispInvoke(static_cast<Interface*>(this), typeInfo(), id, flags, params, result, excep, argErr);
    }

    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == __uuidof(Interface) ? S_OK : S_FALSE;
    }

private:
    // Looks the type info up on first use and keeps the reference until the destructor releases
    // it. A null result is not remembered here, so the next call asks typeInfoOf again.
    ITypeInfo* typeInfo()
    {
        if (!m_typeInfo)
            m_typeInfo = typeInfoOf(__uuidof(Interface));
        return m_typeInfo;
    }

    // Starts at one, the creator's reference. CreateChild passes that one to its caller without an
    // AddRef, while the factory drops it after QueryInterface.
    std::atomic<ULONG> m_refs{1};
    ITypeInfo* m_typeInfo = nullptr;
};

class ProofChild final : public DualObject<IProofChild> {
public:
    // Copies the name, since an incoming BSTR belongs to the caller and may be freed after the
    // call.
    explicit ProofChild(BSTR name) : m_name(SysAllocString(name)) {}
    ~ProofChild() override { SysFreeString(m_name); }

    // Returns a new copy each time, because the receiver of an out BSTR frees it.
    STDMETHODIMP get_Name(BSTR* name) override
    {
        *name = SysAllocString(m_name);
        return S_OK;
    }
    STDMETHODIMP ProcessId(LONG* pid) override
    {
        *pid = static_cast<LONG>(GetCurrentProcessId());
        return S_OK;
    }

private:
    BSTR m_name;
};

class ProofRoot final : public DualObject<IProofRoot> {
public:
    STDMETHODIMP Add(LONG a, LONG b, LONG* sum) override
    {
        *sum = a + b;
        return S_OK;
    }
    STDMETHODIMP CreateChild(BSTR name, IProofChild** child) override
    {
        // By convention a null BSTR means an empty string, so both are refused in the same way.
        if (!name || !*name)
            return raise(IID_IProofRoot, L"A child needs a name.", E_INVALIDARG);
        *child = new ProofChild(name);
        return S_OK;
    }
    STDMETHODIMP Fail(BSTR description, LONG code) override
    {
        return raise(IID_IProofRoot, description ? description : L"", static_cast<HRESULT>(code));
    }
};

// The one instance is a static in serve and is not deleted through COM. AddRef and Release
// therefore return fixed values, and QueryInterface has no count to raise.
class ProofFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        ProofRoot* root = new ProofRoot;
        // A new root holds one reference and a successful query makes it two, so the Release below
        // leaves the client's one. For an unsupported interface the count goes from one to zero
        // and the root is deleted.
        const HRESULT hr = root->QueryInterface(iid, out);
        root->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

std::wstring clsidText()
{
    wchar_t text[64] = {};
    StringFromGUID2(CLSID_ProofRoot, text, 64);
    return text;
}

void setKey(const std::wstring& key, const wchar_t* name, const std::wstring& value)
{
    // Creates the key if needed; a null name sets its default value. The size is in bytes and
    // includes the terminator, so a two-character value takes (2 + 1) * 2 = 6.
    RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), name, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

int registerServer()
{
    const std::wstring clsid = L"CLSID\\" + clsidText();
    setKey(clsid, nullptr, L"Kavrel platform proof");
    setKey(clsid + L"\\LocalServer32", nullptr, modulePath());
    setKey(clsid + L"\\ProgID", nullptr, kProgId);
    setKey(std::wstring(kProgId) + L"\\CLSID", nullptr, clsidText());
    ITypeLib* lib = nullptr;
    // Unlike the load in typeInfoOf, REGKIND_REGISTER also writes the type library's registration.
    // The pointer itself is not needed and is released.
    const HRESULT hr = LoadTypeLibEx(modulePath().c_str(), REGKIND_REGISTER, &lib);
    if (lib)
        lib->Release();
    return SUCCEEDED(hr) ? 0 : 1;
}

int unregisterServer()
{
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + clsidText()).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId);
    UnRegisterTypeLib(LIBID_KavrelProof, 1, 0, LOCALE_NEUTRAL, SYS_WIN64);
    return 0;
}

int serve()
{
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    if (FAILED(com.result()))
        return 1;
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // make the thread's queue
    static ProofFactory factory;
    DWORD cookie = 0;
    // Starts the grace period at launch, so that the server does not count as idle before its
    // first client has created an object.
    g_lastActivity = GetTickCount();
    // REGCLS_MULTIPLEUSE lets one process serve any number of activations, which the two-client
    // test relies on.
    if (FAILED(CoRegisterClassObject(CLSID_ProofRoot, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
        return 1;
    // Idle exit: revoke the class object first, so that new clients start a fresh server, and
    // keep serving any client that got in just before the revoke.
    SetTimer(nullptr, 0, kIdleCheckMs, nullptr);
    // The result is 0 for WM_QUIT and -1 on an error, and both end the loop. The timer has no
    // window or callback, so its messages are examined here and not dispatched.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message != WM_TIMER || !idleLongEnough())
            continue;
        // The cookie is cleared after the revoke, so later ticks skip it while a late client is
        // still being served.
        if (cookie) {
            CoRevokeClassObject(cookie);
            cookie = 0;
        }
        // Counted again because an object may have been created between the idle check and the
        // revoke; the loop then runs on until a later tick finds the server idle.
        if (g_liveObjects == 0)
            break;
    }
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int)
{
    const std::wstring line = commandLine ? commandLine : L"";
    // The switches are case-sensitive and may stand anywhere in the line. Other text, such as the
    // -Embedding that COM adds when it launches a server, leads to serve.
    if (line.find(L"/UnregServer") != std::wstring::npos)
        return unregisterServer();
    if (line.find(L"/RegServer") != std::wstring::npos)
        return registerServer();
    return serve();
}

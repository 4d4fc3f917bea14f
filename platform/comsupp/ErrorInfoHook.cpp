/*
 * Moves a thread's COM error info from the server of a call to its caller, as data attached to the
 * reply. On the server, ServerNotify empties the thread's slot before the call, ServerGetSize
 * turns what the call left there into bytes, and ServerFillBuffer copies them into the reply.
 * These steps share a thread-local buffer, so they rely on running in that order on one thread. On
 * the client, ClientNotify parses the bytes and sets the error info again, or clears an outdated
 * one.
 */
#include "ErrorInfoHook.h"
#include "ProcessChannelHook.h"

#include <objbase.h>
#include <oleauto.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace comsupp {
namespace {

// Extent id of our error-info data in the channel's messages.
const GUID kErrorInfoExtent = {0x6a1f3c52, 0x8e0b, 0x4d57, {0x9b, 0x2e, 0x41, 0x7c, 0xd0, 0x93, 0x5a, 0x11}};
const DWORD kMagic = 0x4b564549; // "KVEI"

// The wire form: magic, GUID, help context, then description, source and help file, each as a
// character count followed by UTF-16 characters.
struct ErrorRecord {
    GUID guid = GUID_NULL;
    DWORD helpContext = 0;
    std::wstring description, source, helpFile;
};

class Writer {
public:
    void put(const void* data, size_t size)
    {
        const BYTE* bytes = static_cast<const BYTE*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    void put(DWORD value) { put(&value, sizeof value); }
    void put(const std::wstring& text)
    {
        // The count is in characters, not bytes: "abc" is stored as 3 followed by 6 bytes, without
        // a terminator.
        put(static_cast<DWORD>(text.size()));
        put(text.data(), text.size() * sizeof(wchar_t));
    }
    std::vector<BYTE> take() { return std::move(m_bytes); }

private:
    std::vector<BYTE> m_bytes;
};

class Reader {
public:
    Reader(const void* data, ULONG size) : m_data(static_cast<const BYTE*>(data)), m_size(size) {}
    bool get(void* out, size_t size)
    {
        // m_pos never passes m_size, so this subtraction cannot wrap, whereas m_pos + size could.
        if (size > m_size - m_pos)
            return false;
        std::memcpy(out, m_data + m_pos, size);
        m_pos += size;
        return true;
    }
    bool get(DWORD& value) { return get(&value, sizeof value); }
    bool get(std::wstring& text)
    {
        DWORD count = 0;
        // Checked before the resize, so that a bad count cannot ask for a huge allocation: with 5
        // bytes left, 5 / 2 allows 2 characters and a count of 3 is refused.
        if (!get(count) || count > (m_size - m_pos) / sizeof(wchar_t))
            return false;
        text.resize(count);
        return get(text.data(), count * sizeof(wchar_t));
    }

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Takes ownership of the BSTR and frees it. The length comes from SysStringLen, so embedded nulls
// survive; null gives an empty string.
std::wstring takeBstr(BSTR text)
{
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return result;
}

// A getter that fails leaves its field at the default, and the record is still written. With three
// empty texts it takes 36 bytes: 4 for the magic, 16 for the GUID, 4 for the help context and 4
// for each count.
std::vector<BYTE> serialise(IErrorInfo* info)
{
    ErrorRecord record;
    BSTR text = nullptr;
    info->GetGUID(&record.guid);
    info->GetHelpContext(&record.helpContext);
    if (SUCCEEDED(info->GetDescription(&text)))
        record.description = takeBstr(text);
    // Reset because takeBstr has freed the last text; a getter that succeeded without setting it
    // would otherwise have it freed twice.
    text = nullptr;
    if (SUCCEEDED(info->GetSource(&text)))
        record.source = takeBstr(text);
    text = nullptr;
    if (SUCCEEDED(info->GetHelpFile(&text)))
        record.helpFile = takeBstr(text);

    Writer writer;
    writer.put(kMagic);
    writer.put(&record.guid, sizeof record.guid);
    writer.put(record.helpContext);
    writer.put(record.description);
    writer.put(record.source);
    writer.put(record.helpFile);
    return writer.take();
}

// Reads in the order serialise writes, so the two must change together. It stops at the first
// field that does not fit; the record may then be partly filled and must not be used.
bool deserialise(const void* data, ULONG size, ErrorRecord& record)
{
    Reader reader(data, size);
    DWORD magic = 0;
    return reader.get(magic) && magic == kMagic && reader.get(&record.guid, sizeof record.guid) &&
           reader.get(record.helpContext) && reader.get(record.description) &&
           reader.get(record.source) && reader.get(record.helpFile);
}

void installOnThread(const ErrorRecord& record)
{
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)))
        return;
    create->SetGUID(record.guid);
    create->SetHelpContext(record.helpContext);
    create->SetDescription(const_cast<LPOLESTR>(record.description.c_str()));
    create->SetSource(const_cast<LPOLESTR>(record.source.c_str()));
    create->SetHelpFile(const_cast<LPOLESTR>(record.helpFile.c_str()));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        // SetErrorInfo takes its own reference, so both of ours are released here.
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

// The calls a client makes between a failure and GetErrorInfo (QueryInterface for
// ISupportErrorInfo, then InterfaceSupportsErrorInfo) must leave the error info in place.
const IID kIID_IRemUnknown = {0x00000131, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIID_IRemUnknown2 = {0x00000143, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool isErrorRetrievalCall(REFIID iid)
{
    return iid == IID_ISupportErrorInfo || iid == kIID_IRemUnknown || iid == kIID_IRemUnknown2 ||
           iid == IID_IUnknown;
}

// The reply data prepared by ServerGetSize for ServerFillBuffer on the same thread.
thread_local std::vector<BYTE> t_pendingReply;

class ErrorInfoHook final : public ProcessChannelHook {
public:
    void STDMETHODCALLTYPE ClientNotify(REFGUID, REFIID iid, ULONG size, void* data, DWORD, HRESULT) override
    {
        ErrorRecord record;
        if (size && data && deserialise(data, size, record))
            installOnThread(record);
        else if (!isErrorRetrievalCall(iid))
            SetErrorInfo(0, nullptr); // no stale error info from an earlier call
    }

    // Before the call runs: only error info that this call sets travels back.
    void STDMETHODCALLTYPE ServerNotify(REFGUID, REFIID, ULONG, void*, DWORD) override
    {
        SetErrorInfo(0, nullptr);
        t_pendingReply.clear();
    }

    void STDMETHODCALLTYPE ServerGetSize(REFGUID, REFIID, HRESULT, ULONG* size) override
    {
        t_pendingReply.clear();
        IErrorInfo* info = nullptr;
        // GetErrorInfo empties the thread's slot and hands us the reference. With nothing set it
        // returns S_FALSE, which SUCCEEDED would accept, hence the comparison with S_OK.
        if (GetErrorInfo(0, &info) == S_OK && info) {
            t_pendingReply = serialise(info);
            // Keep it on the thread too, for in-process code that still looks.
            SetErrorInfo(0, info);
            info->Release();
        }
        *size = static_cast<ULONG>(t_pendingReply.size());
    }

    void STDMETHODCALLTYPE ServerFillBuffer(REFGUID, REFIID, ULONG* size, void* buffer, HRESULT) override
    {
        const ULONG n = static_cast<ULONG>(t_pendingReply.size());
        // On entry *size is the room in the buffer, on return the bytes written. A record that
        // does not fit is dropped whole, since deserialise would reject a cut one.
        if (n > *size) {
            *size = 0;
        } else {
            if (n)
                std::memcpy(buffer, t_pendingReply.data(), n);
            *size = n;
        }
        t_pendingReply.clear();
        // Drops the error info that ServerGetSize put back, now that the reply holds its bytes.
        SetErrorInfo(0, nullptr);
    }
};

// COM keeps this address after registration, so the hook has to be a static object and not a local
// one.
ErrorInfoHook g_hook;

} // namespace

HRESULT installErrorInfoHook()
{
    static std::once_flag once;
    static HRESULT result = E_FAIL;
    // Simultaneous first callers wait here for the one registration. Its result is kept, so a
    // failure is returned to later callers too and not retried.
    std::call_once(once, [] { result = CoRegisterChannelHook(kErrorInfoExtent, &g_hook); });
    return result;
}

// S_FALSE, for a thread that already had COM initialised, counts as success. result() reports
// CoInitializeEx alone; a failed hook registration does not show there.
ScopedComInit::ScopedComInit(DWORD model) : m_result(CoInitializeEx(nullptr, model))
{
    if (SUCCEEDED(m_result))
        installErrorInfoHook();
}

ScopedComInit::~ScopedComInit()
{
    // Balances a successful CoInitializeEx, S_FALSE included, so the object must be destroyed on
    // the thread that created it. After a failure such as RPC_E_CHANGED_MODE there is nothing to
    // undo.
    if (SUCCEEDED(m_result))
        CoUninitialize();
}

} // namespace comsupp

#include "ImplDropTarget.h"

#include <shellapi.h>

#include <vector>

#include "ShellModule.h"
#include "Zfw/Interfaces.h"
#include "ztk/auto_ptr.h"

namespace Mdx {

namespace {

FORMATETC fileDropFormat()
{
    return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// A storage medium released with the scope.
class Medium {
public:
    Medium() : medium{} {}
    Medium(const Medium&) = delete;
    Medium& operator=(const Medium&) = delete;
    ~Medium()
    {
        if (filled)
            ::ReleaseStgMedium(&medium);
    }
    bool fillFrom(IDataObject& data)
    {
        FORMATETC format = fileDropFormat();
        filled = data.GetData(&format, &medium) == S_OK && medium.tymed == TYMED_HGLOBAL;
        return filled;
    }
    HDROP drop() const { return static_cast<HDROP>(medium.hGlobal); }

private:
    STGMEDIUM medium;
    bool filled = false;
};

// The name in the ANSI code page when it converts without loss; else its short form when the
// file system has one; else empty (no narrow text names that file).
std::string narrowPath(const std::wstring& wide)
{
    auto toAnsi = [](const std::wstring& text) -> std::string {
        BOOL lossy = FALSE;
        const int size = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, &lossy);
        if (size <= 0 || lossy)
            return std::string();
        std::string narrow(static_cast<size_t>(size), '\0');
        ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow.data(), size, nullptr, &lossy);
        narrow.resize(static_cast<size_t>(size - 1));
        return lossy ? std::string() : narrow;
    };
    const std::string direct = toAnsi(wide);
    if (!direct.empty() || wide.empty())
        return direct;
    const DWORD length = ::GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (length == 0)
        return std::string();
    std::wstring shortPath(length, L'\0');
    const DWORD written = ::GetShortPathNameW(wide.c_str(), shortPath.data(), length);
    if (written == 0 || written >= length)
        return std::string();
    shortPath.resize(written);
    return toAnsi(shortPath);
}

} // namespace

ImplDropTarget::ImplDropTarget() : references(0), busy(false) {}

ImplDropTarget::~ImplDropTarget() = default;

HRESULT ImplDropTarget::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDropTarget) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ImplDropTarget::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&references));
}

ULONG ImplDropTarget::Release()
{
    const LONG left = ::InterlockedDecrement(&references);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT ImplDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect)
{
    FORMATETC format = fileDropFormat();
    const bool files = data && data->QueryGetData(&format) == S_OK;
    held.reset(files ? data : nullptr);
    if (effect)
        *effect = files ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT ImplDropTarget::DragOver(DWORD, POINTL, DWORD* effect)
{
    if (effect)
        *effect = held.get() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT ImplDropTarget::DragLeave()
{
    held.reset(nullptr);
    return S_OK;
}

HRESULT ImplDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD*)
{
    // The drag's data object goes whatever the outcome; the one offered now is the caller's.
    struct LetGo {
        ComReference<IDataObject>& held;
        ~LetGo() { held.reset(nullptr); }
    } letGo{held};
    if (!data || data != held.get())
        return E_FAIL;
    {
        Medium medium;
        if (!medium.fillFrom(*data))
            return E_FAIL;
        queuePaths(medium.drop());
    }
    workOffQueue();
    return S_OK;
}

void ImplDropTarget::queuePaths(HDROP drop)
{
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        const UINT length = ::DragQueryFileW(drop, index, nullptr, 0);
        std::vector<wchar_t> buffer(length + 1, L'\0');
        ::DragQueryFileW(drop, index, buffer.data(), length + 1);
        const std::string path = narrowPath(std::wstring(buffer.data()));
        if (!path.empty())
            queue.push_back(path);
    }
}

void ImplDropTarget::workOffQueue()
{
    if (busy)
        return;  // the run under way takes the new paths too
    // Kept alive should a nested call release the frame's reference; let go last.
    AddRef();
    struct Keep {
        ImplDropTarget* target;
        ~Keep() { target->Release(); }
    } keep{this};
    busy = true;
    struct Idle {
        bool& busy;
        ~Idle() { busy = false; }
    } idle{busy};
    const ztk::auto_ptr<Zcm::Interface> found = ShellModule::createInterface(Zfw::IDocManager::ID);
    auto* documents = dynamic_cast<Zfw::IDocManager*>(found.get());
    if (!documents)
        return;  // the paths wait for a later drop
    while (!queue.empty()) {
        const std::string path = queue.front();
        if (!documents->openDocument(path.c_str(), false))
            documents->openProject(path.c_str());
        queue.pop_front();
    }
}

} // namespace Mdx

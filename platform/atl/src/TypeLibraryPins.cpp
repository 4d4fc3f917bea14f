/*
 * Holds a reference to each type library of a module until the module's end functions run. Every
 * path is resolved to the copy that is registered, or else to the file's own, and the collected
 * pointers are handed to the module together with a function that releases them.
 */
#include "TypeLibraryPins.h"

#include <mutex>
#include <new>

namespace ATL {
namespace {

// The library as registered under the resource's identity and version, else the resource's own.
ITypeLib* registeredCopy(const std::wstring& resourcePath) noexcept
{
    ITypeLib* own = nullptr;
    if (FAILED(LoadTypeLibEx(resourcePath.c_str(), REGKIND_NONE, &own)) || !own)
        return nullptr;
    ITypeLib* registered = nullptr;
    TLIBATTR* attr = nullptr;
    if (SUCCEEDED(own->GetLibAttr(&attr)) && attr) {
        // The identity comes from the file, but the registry decides which copy is loaded, and
        // that may be another file.
        if (FAILED(LoadRegTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, &registered)))
            registered = nullptr;
        own->ReleaseTLibAttr(attr);
    }
    if (!registered)
        return own;
    own->Release();
    return registered;
}

// Owns the vector as well as the references in it. It runs as the module's end function, or
// directly when there is nothing to keep or registering it failed.
void releasePins(void* data) noexcept
{
    auto* pins = static_cast<std::vector<ITypeLib*>*>(data);
    for (ITypeLib* library : *pins)
        library->Release();
    delete pins;
}

} // namespace

void pinTypeLibraries(CAtlModule& module, const std::vector<std::wstring>& resourcePaths) noexcept
{
    // A call that gives up early for lack of memory still counts as done; later calls do nothing.
    static std::once_flag pinned;
    std::call_once(pinned, [&] {
        auto* pins = new (std::nothrow) std::vector<ITypeLib*>;
        if (!pins)
            return;
        try {
            // With the room reserved, push_back below cannot throw while it holds a fresh
            // reference.
            pins->reserve(resourcePaths.size());
        } catch (...) {
            delete pins;
            return;
        }
        for (const std::wstring& path : resourcePaths)
            if (ITypeLib* library = registeredCopy(path))
                pins->push_back(library);
        if (pins->empty() || FAILED(module.AddTermFunc(&releasePins, pins)))
            releasePins(pins);
    });
}

} // namespace ATL

/*
 * Makes memory accessors for a plug-in's memory protocol, in one of two classes. Both calls ask
 * the proxy about batches at each creation, so the class follows what the plug-in says at that
 * moment.
 */
#include "MemoryAccessorFactoryImp.h"

#include "PluginMemoryAccessImp.h"

namespace CKavrel {
namespace {

constexpr wchar_t kCreationFailure[] = L"Could not create a plugin memory access object.";

} // namespace

STDMETHODIMP MemoryAccessorFactoryImp::Create(IKV_QueryProperty* source, IKV_MemoryAccessor** accessor)
{
    return comOperation(IID_IKV_MemoryAccessorFactory, [&] {
        // Without a proxy the plain class is chosen: the null test comes first, so hasMemoryBatch
        // is not called.
        if (m_proxy && m_proxy->hasMemoryBatch())
            createObject<PluginBatchMemoryAccessImp>(source, accessor, kCreationFailure);
        else
            createObject<PluginMemoryAccessImp>(source, accessor, kCreationFailure);
    });
}

STDMETHODIMP MemoryAccessorFactoryImp::CreateFromCache(IKV_MemoryAccessor** accessor)
{
    return comOperation(IID_IKV_MemoryAccessorFactory2, [&] {
        if (m_proxy && m_proxy->hasMemoryBatch())
            createFromCache<PluginBatchMemoryAccessImp>(accessor, kCreationFailure);
        else
            createFromCache<PluginMemoryAccessImp>(accessor, kCreationFailure);
    });
}

} // namespace CKavrel

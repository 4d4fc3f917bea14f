// The [StartMemory, EndMemory] window of a memory accessor: its four properties, which read and
// set the bounds from any thread, and the bounds' texts among the feature's properties.
#pragma once

#include "ChainLinks.h"
#include "ComOperation.h"
#include "MemoryWindowText.h"

#include <atlcom.h>

#include <atomic>
#include <cstdint>

namespace CKavrel {

// Skeleton: the feature's FeatureSkeleton; Source: the class id its errors name; the window
// starts as [0, InitialEnd].
template <class Skeleton, const GUID& Source, std::uint32_t InitialEnd = 0>
class ATL_NO_VTABLE MemoryWindowFeature : public Skeleton {
public:
    STDMETHODIMP get_StartMemory(long* address) override { return bound(m_startMemory, address); }
    STDMETHODIMP put_StartMemory(long address) override
    {
        m_startMemory = static_cast<std::uint32_t>(address);
        return S_OK;
    }
    STDMETHODIMP get_EndMemory(long* address) override { return bound(m_endMemory, address); }
    STDMETHODIMP put_EndMemory(long address) override
    {
        m_endMemory = static_cast<std::uint32_t>(address);
        return S_OK;
    }

protected:
    // "StartMemory" and "EndMemory" as "0x%x".
    void saveWindow()
    {
        chain::setPropertyText(this, L"StartMemory", memorywindow::hexText(m_startMemory).c_str());
        chain::setPropertyText(this, L"EndMemory", memorywindow::hexText(m_endMemory).c_str());
    }

    std::atomic<std::uint32_t> m_startMemory{0};
    std::atomic<std::uint32_t> m_endMemory{InitialEnd};

private:
    static HRESULT bound(const std::atomic<std::uint32_t>& value, long* address)
    {
        return comOperation(Source, [&] {
            requireArgument(address);
            *address = static_cast<long>(value.load());
        });
    }
};

} // namespace CKavrel

// Thread models: how an object counts its references and which section guards its state.
#pragma once

#include "atl/AtlCriticalSection.h"

namespace ATL {

// Interlocked counts and no per-object section (class factories, the outer part of an aggregate).
class CComMultiThreadModelNoCS {
public:
    static ULONG WINAPI Increment(LPLONG p) noexcept { return static_cast<ULONG>(InterlockedIncrement(p)); }
    static ULONG WINAPI Decrement(LPLONG p) noexcept { return static_cast<ULONG>(InterlockedDecrement(p)); }

    using AutoCriticalSection = CComFakeCriticalSection;
    using AutoDeleteCriticalSection = CComFakeCriticalSection;
    using CriticalSection = CComFakeCriticalSection;
    using ThreadModelNoCS = CComMultiThreadModelNoCS;
};

// Interlocked counts and one real section per object.
class CComMultiThreadModel : public CComMultiThreadModelNoCS {
public:
    using AutoCriticalSection = CComAutoCriticalSection;
    using AutoDeleteCriticalSection = CComSafeDeleteCriticalSection;
    using CriticalSection = CComCriticalSection;
    using ThreadModelNoCS = CComMultiThreadModelNoCS;
};

// Plain counts and no section: objects that one thread alone calls.
class CComSingleThreadModel {
public:
    static ULONG WINAPI Increment(LPLONG p) noexcept { return static_cast<ULONG>(++*p); }
    static ULONG WINAPI Decrement(LPLONG p) noexcept { return static_cast<ULONG>(--*p); }

    using AutoCriticalSection = CComFakeCriticalSection;
    using AutoDeleteCriticalSection = CComFakeCriticalSection;
    using CriticalSection = CComFakeCriticalSection;
    using ThreadModelNoCS = CComSingleThreadModel;
};

using CComObjectThreadModel = CComMultiThreadModel;
using CComGlobalsThreadModel = CComMultiThreadModel;

} // namespace ATL

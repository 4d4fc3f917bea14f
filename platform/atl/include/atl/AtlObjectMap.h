// The object map: the module's table of classes, in the order they are registered.
//
//   BEGIN_OBJECT_MAP(ObjectMap)
//       OBJECT_ENTRY(CLSID_Thing, CThing)
//       OBJECT_ENTRY_NON_CREATEABLE(CLSID_Part, CPart)   // registered (if it has a record), no class object
//   END_OBJECT_MAP()
//
// A class is registered when it declares its record:
//   static constexpr ATL::ClassRegistration registration{.description = L"Thing Class", ...};
#pragma once

#include "atl/AtlRegistrar.h"

namespace ATL {

// Creates an object: pv is the outer unknown (or null), then the requested interface.
using _ATL_CREATORFUNC = HRESULT(void* pv, REFIID riid, void** ppv);
// Creates a class object that creates instances with the given creator.
using _ATL_CLASSOBJECTFUNC = HRESULT(_ATL_CREATORFUNC* createInstance, REFIID riid, void** ppv);

struct _ATL_OBJMAP_ENTRY {
    const CLSID* pclsid = nullptr; // null ends the map
    _ATL_CLASSOBJECTFUNC* pfnGetClassObject = nullptr; // null: the class has no class object
    _ATL_CREATORFUNC* pfnCreateInstance = nullptr;
    const ClassRegistration* registration = nullptr;   // null: nothing is registered for it
    void (*pfnObjectMain)(bool starting) = nullptr;
};

template <class T>
constexpr const ClassRegistration* registrationOf() noexcept
{
    if constexpr (requires { T::registration; })
        return &T::registration;
    else
        return nullptr;
}

template <class T>
constexpr _ATL_OBJMAP_ENTRY objectEntry(const CLSID* clsid) noexcept
{
    return {clsid, &T::_ClassFactoryCreatorClass::CreateInstance, &T::_CreatorClass::CreateInstance,
            registrationOf<T>(), &T::ObjectMain};
}

template <class T>
constexpr _ATL_OBJMAP_ENTRY objectEntryWithoutClassObject(const CLSID* clsid) noexcept
{
    return {clsid, nullptr, nullptr, registrationOf<T>(), &T::ObjectMain};
}

} // namespace ATL

#define BEGIN_OBJECT_MAP(x) constexpr ::ATL::_ATL_OBJMAP_ENTRY x[] = {
#define OBJECT_ENTRY(clsid, class) ::ATL::objectEntry<class>(&(clsid)),
#define OBJECT_ENTRY_NON_CREATEABLE(clsid, class) ::ATL::objectEntryWithoutClassObject<class>(&(clsid)),
#define END_OBJECT_MAP() ::ATL::_ATL_OBJMAP_ENTRY{}};

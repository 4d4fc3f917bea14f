// The PC component that every new project gets first: the electronic component that stands for
// the host PC. The plug-in host adds a connector and factory features for every plug-in device;
// until it does, the component carries only its fixed properties.
#pragma once

#include "ServerPointers.h"

#include <vector>

namespace CKavrel {

// "DBObjectUID" of the PC component, by which the project finds it.
inline constexpr wchar_t kPcComponentDatabaseUid[] = L"{5B2764AF-0D4D-4D1E-8FEF-2769230A8823}";

// Appends a new PC component to `components` and binds it to `project`. kcl::Exception "Could
// not create a COM electronic component object" with the HRESULT when it cannot be made.
void createPcElectronicComponent(IKV_Project* project, std::vector<IKV_ElectronicComponentPtr>& components);

} // namespace CKavrel

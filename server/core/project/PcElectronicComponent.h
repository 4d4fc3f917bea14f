// The PC component that every new project gets first: the electronic component that stands for
// the host PC. The plug-in host, where the program has one, adds a connector and factory
// features for every plug-in device (see setPcFeatureBuild).
#pragma once

#include "ServerPointers.h"

#include <vector>

namespace CKavrel {

// "DBObjectUID" of the PC component, by which the project finds it.
inline constexpr wchar_t kPcComponentDatabaseUid[] = L"{5B2764AF-0D4D-4D1E-8FEF-2769230A8823}";

// Appends a new PC component to `components` and binds it to `project`. kcl::Exception "Could
// not create a COM electronic component object" with the HRESULT when it cannot be made.
// Then runs the feature build, if one is set; its failures fail the creation.
void createPcElectronicComponent(IKV_Project* project, std::vector<IKV_ElectronicComponentPtr>& components);

// The program's build of the PC component's features, run for every new or loaded project
// once the component has its properties and project; null builds none.
using PcFeatureBuild = void (*)(IKV_Project* project, IKV_ElectronicComponent* component);
void setPcFeatureBuild(PcFeatureBuild build);

} // namespace CKavrel

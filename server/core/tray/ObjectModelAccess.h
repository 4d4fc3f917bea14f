// How the server's own dialogs read the object model: through an application object, its
// repository, the projects, their components and the components' features.
#pragma once

#include "ObjectModelView.h"
#include "ServerPointers.h"

#include <functional>

namespace CKavrel {

// The version and a reader over the projects of the application object that `application`
// makes on each use (it throws when none can be made).
info::ObjectModelSources objectModelOf(std::function<IKV_CKavrelPtr()> application);

// A reader over one project.
std::unique_ptr<info::ProjectView> projectViewOf(IKV_ProjectPtr project);

// Over the application object that COM makes by ProgID "CKavrel7.CKavrelApp".
info::ObjectModelSources serverObjectModel();

} // namespace CKavrel

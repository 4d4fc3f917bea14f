// How the server's own dialogs read the object model.
#pragma once

#include "ObjectModelView.h"

namespace CKavrel {

// The application object's version and a reader over the server's projects.
info::ObjectModelSources serverObjectModel();

} // namespace CKavrel

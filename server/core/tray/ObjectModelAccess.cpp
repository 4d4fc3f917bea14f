#include "ObjectModelAccess.h"

#include <kcl/Exception.h>

namespace CKavrel {
namespace {

// The application object, the repository and the projects join the server later; until then
// both dialogs report that the object model cannot be read.
[[noreturn]] void objectModelMissing()
{
    throw kcl::Exception(L"The application object is not available.", E_NOTIMPL);
}

} // namespace

info::ObjectModelSources serverObjectModel()
{
    return {[]() -> LONG { objectModelMissing(); },
            []() -> std::unique_ptr<info::ObjectModelView> { objectModelMissing(); }};
}

} // namespace CKavrel

// The base of the register commands by database object: the indexed-register mix-in over the
// generic command feature. Their transfers come with the register commands themselves.
#pragma once

#include "GenericCommandFeatureDefImp.h"
#include "IndexedRegisterHinter.h"

namespace CKavrel {

template <class Base>
class ATL_NO_VTABLE RegisterCommonImp : public Base {};

using RegisterCommandBase = RegisterCommonImp<IndexedRegisterHinter<GenericCommandFeatureDefImp>>;

} // namespace CKavrel

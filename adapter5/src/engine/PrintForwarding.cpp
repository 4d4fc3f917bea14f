#include "engine/PrintForwarding.h"

namespace Kavrel {

// The listener object comes with the terminal objects of the adapter.
ATL::CComPtr<IKV_PrintListener> createPrintListener(ITerminal*)
{
    return nullptr;
}

} // namespace Kavrel

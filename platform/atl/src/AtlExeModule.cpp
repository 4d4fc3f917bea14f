/*
 * Allocates and frees one byte through the RPC runtime's OLE allocator.
 */
#include "atl/AtlExeModule.h"

#include <rpcndr.h>

namespace ATL {

void prepareMarshallingAllocator() noexcept
{
    NdrOleFree(NdrOleAllocate(1));
}

} // namespace ATL

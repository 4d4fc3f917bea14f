// Logger registration exports, for plug-ins that log.
#include "kvp/ExportGuard.h"
#include "kvp/Plugin.h"

using kvp::guarded;
using kvp::thePlugin;

// Hands the host's callback and context through the guard to the plug-in object; a plug-in that
// overrides neither setter answers NotImplemented.
KVP_API int KVP_SetStdOutLogger(KVP_LoggerFunction logger, intptr_t context)
{
    return guarded([&] { return thePlugin().setStdOutLogger(logger, context); });
}

KVP_API int KVP_SetStdErrLogger(KVP_LoggerFunction logger, intptr_t context)
{
    return guarded([&] { return thePlugin().setStdErrLogger(logger, context); });
}

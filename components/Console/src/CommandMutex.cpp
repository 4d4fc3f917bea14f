/*
 * Holds the module's one command mutex and hands it out by reference.
 */
#include "CommandMutex.h"

namespace Console {

namespace {

ztk::mutex g_commandMutex;

} // namespace

ztk::mutex& commandMutex()
{
    return g_commandMutex;
}

} // namespace Console

// One recursive mutex for the whole module: every interpretation of a command line holds it, so
// lines of two consoles never run at the same time; a batch file's lines take it again on the
// thread that holds it.
#pragma once

#include "ztk/mutex.h"

namespace Console {

ztk::mutex& commandMutex();

} // namespace Console

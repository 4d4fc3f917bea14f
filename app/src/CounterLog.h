// The object counters of the shared classes, written to their log at exit.
#pragma once

#include <string>

namespace CounterLog {

// "COUNT: <count> => <name>"
std::wstring line(long count, const char* name);
// One line per counter.
void write();

} // namespace CounterLog

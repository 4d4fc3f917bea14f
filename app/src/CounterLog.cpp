/*
 * Formats the counters that PrintCounters hands to a callback, one log line for each call.
 */
#include "CounterLog.h"

#include "cmn/Counters.h"
#include "cmn/Log.h"
#include "kcl/Conversions.h"

namespace CounterLog {

std::wstring line(long count, const char* name)
{
    // Subtracting from zero in unsigned arithmetic gives the magnitude even for the smallest long,
    // where -count would overflow. For -3 it yields 3, and the sign is added below.
    const ztk::string magnitude = kcl::toDecimalString(count < 0 ? 0ul - static_cast<unsigned long>(count)
                                                                 : static_cast<unsigned long>(count));
    const std::string text = "COUNT: " + std::string(count < 0 ? "-" : "") + magnitude + " => " + (name ? name : "");
    return std::wstring(text.begin(), text.end());
}

void write()
{
    PrintCounters([](void*, const char* name, long count) { cmn::Log(line(count, name).c_str()); }, nullptr);
}

} // namespace CounterLog

// Turns whatever a plug-in call throws into its status: no exception leaves an export.
#pragma once

#include "kvp/Status.h"

#include <new>

namespace kvp {

template <class Call>
int guarded(Call&& call) noexcept
{
    try {
        return call();
    } catch (const StatusError& e) {
        return e.status();
    } catch (const ConversionError&) {
        return StringConversionError;
    } catch (const std::bad_alloc&) {
        return NotEnoughMemory;
    } catch (...) {
        // Anything else means the transport could not do its work.
        return DeviceUnavailable;
    }
}

} // namespace kvp

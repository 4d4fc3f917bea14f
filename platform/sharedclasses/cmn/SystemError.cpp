/*
 * Puts the error code into the exception text: "cannot open 'x'" with error 5 reads "cannot open
 * 'x' (error 5)".
 */
#include "cmn/SystemError.h"

namespace cmn {

namespace {

std::string describe(const std::string& what, DWORD error)
{
    return what + " (error " + std::to_string(error) + ")";
}

} // namespace

SystemError::SystemError(const std::string& what, DWORD error)
    : std::runtime_error(describe(what, error)), m_error(error)
{
}

void throwLastError(const std::string& what)
{
    throw SystemError(what, GetLastError());
}

} // namespace cmn

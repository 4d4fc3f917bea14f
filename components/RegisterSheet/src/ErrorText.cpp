/*
 * Turns exceptions into display text; the kind is found by rethrowing the current one and matching
 * its type.
 */
#include "ErrorText.h"

#include "ztk/exception.h"

#include <exception>

namespace RegisterDocument {

std::string comErrorText(const _com_error& error)
{
    const _bstr_t description = error.Description();
    const char* message = error.ErrorMessage();
    const std::string system = message ? message : "";
    if (description.length() == 0)
        return system;
    return std::string(static_cast<const char*>(description)) + ", " + system;
}

bool currentExceptionText(std::string& text)
{
    text.clear();
    try {
        // Needs an exception in flight: outside a catch block this statement ends the program
        // through std::terminate.
        throw;
    } catch (const _com_error& error) {
        text = comErrorText(error);
    } catch (const ztk::exception& error) {
        text = error.get_message().c_str();
    } catch (const std::exception& error) {
        // what() may be null, which std::string must not be given.
        text = error.what() ? error.what() : "";
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace RegisterDocument

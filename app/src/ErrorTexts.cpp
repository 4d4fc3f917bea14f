/*
 * Turns errors into text for display. currentText finds out the type of the exception being
 * handled and picks the matching source of text; for COM errors that is comErrorText, which joins
 * the system's message with the error's own description and source.
 */
#include "ErrorTexts.h"

#include <stdexcept>

#include "kcl/Exception.h"
#include "ztk/exception.h"

namespace ErrorTexts {
namespace {

// An empty _bstr_t can convert to a null pointer, from which a std::string must not be built.
std::string narrow(const _bstr_t& text)
{
    return text.length() ? std::string(static_cast<const char*>(text)) : std::string();
}

void addLine(std::string& text, const std::string& line)
{
    if (line.empty())
        return;
    if (!text.empty())
        text += "\n";
    text += line;
}

} // namespace

std::string hresultText(HRESULT code)
{
    char* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, which
    // LocalFree must release. IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments
    // are passed for them.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&buffer), 0,
                                        nullptr);
    std::string text = length && buffer ? std::string(buffer, length) : std::string();
    if (buffer)
        LocalFree(buffer);
    // System messages usually end in a line break, which would leave a blank line once addLine
    // joins the parts.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string comErrorText(const _com_error& error)
{
    std::string text;
    addLine(text, hresultText(error.Error()));
    addLine(text, narrow(error.Description()));
    addLine(text, narrow(error.Source()));
    return text;
}

std::string currentText(const char* unknown)
{
    try {
        // Rethrowing lets the catch clauses sort the exception by type. With none in flight, this
        // statement would terminate the program.
        throw;
    } catch (const _com_error& error) {
        return comErrorText(error);
    } catch (const kcl::Exception& error) {
        return error.what() ? error.what() : "";
    } catch (const ztk::exception& error) {
        return error.get_message();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return unknown;
    }
}

} // namespace ErrorTexts

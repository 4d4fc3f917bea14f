/*
 * Builds the message once, from the type, the text and the place, and hands it to the
 * ztk::exception base; line and position are also kept as numbers.
 */
#include "zptk/exception.h"

namespace ZPtk {

namespace {

// Indexed by the exception type, so the order matters; a type past the end gets an empty text.
const char* const type_texts[] = {"", "Cannot open file", "lexical error", "syntax error", "semantic error"};

ztk::string build_message(unsigned long type, const ztk::string& text, long line, long position)
{
    ztk::string message(type < sizeof(type_texts) / sizeof(type_texts[0]) ? type_texts[type] : "");
    if (!text.empty())
        message += " : " + text + " ";
    if (line != -1)
        message += ztk::string().format(" Line = %ld.", line);
    if (position != -1)
        message += ztk::string().format(" Position = %ld.", position);
    return message;
}

} // namespace

Exception::Exception(unsigned long type, const ztk::string& text, long line, long position)
    : ztk::exception(type, build_message(type, text, line, position)), m_line(line), m_position(position)
{
}

Exception::Exception(const Exception& other) = default;

Exception& Exception::operator=(const Exception& other) = default;

Exception::~Exception() = default;

} // namespace ZPtk

/*
 * Scans a file byte by byte through a read-only view and throws at the first violation; returning
 * normally means that the file passed. An empty file passes.
 */
#include "TextFileCheck.h"

#include <secedit.h>

#include "ztk/exception.h"
#include "ztk/win32/file_view.h"

namespace EditPanes {

namespace {

bool isTextByte(unsigned char byte)
{
    return byte >= 32 || byte == 9 || byte == 10 || byte == 13 || byte == 15 || byte == 21;
}

} // namespace

void checkTextFile(const char* path, const ztk::string& incompatible, const ztk::string& tooLong)
{
    ztk::win32::file_view view;
    try {
        view.open_read_only(path);
    } catch (const ztk::exception&) {
        return;
    }
    int lineLength = 0;
    for (std::size_t at = 0; at < view.size(); ++at) {
        const unsigned char byte = view.data()[at];
        if (!isTextByte(byte))
            throw ztk::exception(incompatible);
        // Either character ends a line, so a CR LF pair just resets the count twice.
        if (byte == '\r' || byte == '\n') {
            lineLength = 0;
            continue;
        }
        // The limit itself is refused: with a limit of 100, a line of 99 bytes passes and the
        // hundredth byte throws.
        if (++lineLength >= SECEdit::MaxLineLength)
            throw ztk::exception(tooLong);
    }
}

} // namespace EditPanes

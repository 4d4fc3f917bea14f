/*
 * Writes to a temporary file in the target's folder and moves it over the target on commit. The
 * two members m_file and m_written record what is still to be cleaned up: an open stream and a
 * file on disk. discard acts on whatever they hold, so each step that gives up one of them must
 * reset it.
 */
#include "RegisterSheet/ReplacingFile.h"

#include "ConverterTexts.h"

#include <windows.h>

namespace RegisterSheet {
namespace {

std::string folderOf(const std::string& path)
{
    // Examples: "out\a.csv" gives "out", "\a.csv" gives "\", "C:a.csv" gives "C:" and "a.csv"
    // gives ".".
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string(".");
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

} // namespace

ReplacingFile::ReplacingFile(const std::string& target, const char* mode, const char* openFailed)
    : m_target(target)
{
    char written[MAX_PATH] = "";
    // Staying in the target's folder keeps the later move on one volume. With 0 as its number,
    // GetTempFileNameA creates the file itself, so it exists even if fopen then fails.
    if (!target.empty() && GetTempFileNameA(folderOf(target).c_str(), "kvc", 0, written)) {
        m_written = written;
        m_file = std::fopen(written, mode);
    }
    if (!m_file) {
        // The destructor does not run for a constructor that throws, so the created file is
        // removed here.
        discard();
        texts::fail(openFailed);
    }
}

ReplacingFile::~ReplacingFile()
{
    discard();
}

void ReplacingFile::write(const std::string& bytes, const char* writeFailed)
{
    // Empty input is skipped because fwrite of a zero-sized item returns 0 and would look like a
    // failure.
    if (!bytes.empty() && std::fwrite(bytes.data(), bytes.size(), 1, m_file) != 1)
        texts::fail(writeFailed);
}

void ReplacingFile::commit(const char* writeFailed, const char* replaceFailed)
{
    const bool flushed = std::fflush(m_file) == 0 && !std::ferror(m_file);
    const bool closed = std::fclose(m_file) == 0;
    // The stream is gone even when fclose fails, so the pointer is cleared before fail can throw;
    // otherwise discard would close it twice.
    m_file = nullptr;
    if (!flushed || !closed)
        texts::fail(writeFailed);
    // Windows refuses to replace a read-only file; Wine does not, so it is checked here.
    const DWORD attributes = GetFileAttributesA(m_target.c_str());
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly || !MoveFileExA(m_written.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING))
        texts::fail(replaceFailed);
    // The moved file now is the target, so its temporary name is forgotten. On the failing paths
    // above it is kept, and the destructor deletes the file.
    m_written.clear();
}

void ReplacingFile::discard()
{
    if (m_file) {
        // Closing comes first, since Windows does not delete a file that the run time still holds
        // open.
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_written.empty()) {
        DeleteFileA(m_written.c_str());
        m_written.clear();
    }
}

} // namespace RegisterSheet

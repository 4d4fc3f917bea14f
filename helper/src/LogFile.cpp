/*
 * Keeps one append-mode stream behind a mutex. The public methods hold the lock for their whole
 * run, while closeUnlocked takes none, so that close and the destructor can share it. The order of
 * use is setPath, open, writes, close.
 */
#include "LogFile.h"

#include "AnsiText.h"
#include "HelperExceptions.h"

#include <share.h>
#include <windows.h>

#include <vector>

namespace CKavrel {

LogFile::~LogFile()
{
    closeUnlocked();
}

void LogFile::setPath(const std::wstring& path)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_stream)
        throw ELogger::invalidState(L"Cannot set log path while file is open.");
    m_path = path;
}

std::wstring LogFile::getPath() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_path;
}

void LogFile::open()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_stream)
        throw ELogger::invalidState(L"Log file is already open.");
    if (m_path.empty())
        throw ELogger::invalidState(L"Invalid log file name.");
    m_stream = _fsopen(ansiText(m_path).c_str(), "at", _SH_DENYNO);
}

void LogFile::close()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    closeUnlocked();
}

void LogFile::write(const std::wstring& text)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (!m_stream)
        throw ELogger::invalidState(L"Log file is not open.");
    const std::string bytes = ansiText(text);
    fwrite(bytes.data(), 1, bytes.size(), m_stream);
    // Hands each entry to the system at once, so other readers see it while the log stays open.
    fflush(m_stream);
}

void LogFile::closeUnlocked()
{
    // Closing a closed log does nothing; fclose must not be given a null stream.
    if (m_stream)
        fclose(m_stream);
    m_stream = nullptr;
}

} // namespace CKavrel

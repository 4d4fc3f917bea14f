// The print log: a text file appended to from several threads, one whole entry per write.
#pragma once

#include <ztk/ref_obj.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace CKavrel {

class LogFile : public ztk::ref_obj {
public:
    ~LogFile() override;

    // ELogger "Invalid State. Cannot set log path while file is open." while open.
    void setPath(const std::wstring& path);
    std::wstring getPath() const;
    // Appends to the file named by the path (in the system code page), in text mode, shared
    // with other readers and writers. "Log file is already open." / "Invalid log file name.";
    // a file the system cannot open leaves the log closed, which the next write reports.
    void open();
    void close();
    // The text in the system code page, written whole and flushed; "Log file is not open.".
    void write(const std::wstring& text);

private:
    void closeUnlocked();

    mutable std::mutex m_lock;
    std::wstring m_path;
    FILE* m_stream = nullptr; // the log is open exactly while this is
};

} // namespace CKavrel

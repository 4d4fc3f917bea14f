// A file written beside its target that replaces the target only on commit, so that a failed
// write leaves the old file as it was. Without commit the written file is removed. Failures
// throw DocumentConverter::Error with the text the caller names.
#pragma once

#include <cstdio>
#include <string>

namespace RegisterSheet {

class ReplacingFile {
public:
    // Opens a new file in the target's folder with the fopen mode ("wb", "wt").
    ReplacingFile(const std::string& target, const char* mode, const char* openFailed);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    std::FILE* get() const { return m_file; }
    void write(const std::string& bytes, const char* writeFailed);
    // Flushes and closes (writeFailed when that fails), then moves the file over the target
    // (replaceFailed when the target cannot be replaced or is read-only).
    void commit(const char* writeFailed, const char* replaceFailed);

private:
    void discard();

    std::string m_target;
    std::string m_written;
    std::FILE* m_file = nullptr;
};

} // namespace RegisterSheet

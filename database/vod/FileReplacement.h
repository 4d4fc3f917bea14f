// Replacing the compiled file, which other processes may have mapped.
//
// A mapped file keeps its name taken until its last mapping closes: it can be neither deleted
// nor replaced in place, but it can be renamed. So the old file is moved aside to a name of its
// own ("<path>.<process>.<n>.old") and deleted there, which takes effect when it is unmapped.
// New files are written as "<path>.<process>.<n>.tmp" and moved into place when complete.
#pragma once

#include <string>

namespace vod {

// A name beside `path` for a file being written, unique within the machine.
std::string temporary_path_for(const std::string& path);

// Moves `path` aside; the name it went to, or empty when there was nothing to move.
std::string move_aside(const std::string& path);
void delete_moved_aside(const std::string& aside);

// Puts the complete file `from` in place of `path`. On failure `path` is as it was.
void replace_file(const std::string& from, const std::string& path);

// After a process was killed while replacing `path`: when `path` is missing, the newest file
// moved aside from it is put back; every other moved-aside or temporary file of it is deleted.
// The caller must hold whatever keeps other writers of `path` out.
void recover_interrupted_replacement(const std::string& path);

} // namespace vod

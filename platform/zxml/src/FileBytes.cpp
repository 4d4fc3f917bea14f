/*
 * Reads and writes whole files in binary mode through C stdio. Both functions get their file from
 * openFile, whose handle closes it even when an exception leaves the function, and a failed step
 * ends in an Exception.
 */
#include "FileBytes.h"

#include "ZXml/Exception.h"

#include <cstdio>
#include <memory>

namespace ZXml {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

FileHandle openFile(const std::string& path, const char* mode)
{
    FileHandle file(std::fopen(path.c_str(), mode));
    if (!file)
        throw Exception("cannot open the file '" + path + "'");
    return file;
}

} // namespace

std::string readFileBytes(const std::string& path)
{
    FileHandle file = openFile(path, "rb");
    std::string bytes;
    char chunk[65536];
    std::size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.append(chunk, count);
    // fread gives 0 at the end of the file and on an error alike, so ferror has to tell them
    // apart.
    if (std::ferror(file.get()))
        throw Exception("cannot read the file '" + path + "'");
    return bytes;
}

void writeFileBytes(const std::string& path, const std::string& bytes)
{
    FileHandle file = openFile(path, "wb");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // The last buffered bytes may be written by fclose, so its result counts too. release() keeps
    // the handle from closing the file twice.
    if (!written || std::fclose(file.release()) != 0)
        throw Exception("cannot write the file '" + path + "'");
}

} // namespace ZXml

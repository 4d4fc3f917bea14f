/*
 * Reads and writes whole files, reporting failures as EKCL. writeFile truncates the target and
 * writes in place, while replaceFile fills a temporary file and then moves it over the target,
 * which keeps its old content until the move.
 */
#include "kcl/FileIO.h"

#include "kcl/Exception.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace kcl {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A _bstr_t without text converts to null; the file functions get an empty name instead.
const wchar_t* textOf(const _bstr_t& text)
{
    const wchar_t* characters = text;
    return characters ? characters : L"";
}

std::wstring folderOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : std::wstring(L".");
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

bool writeWhole(const wchar_t* name, const unsigned char* bytes, unsigned long length)
{
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole = (length == 0 || WriteFile(file, bytes, length, &written, nullptr)) && written == length;
    const bool flushed = whole && FlushFileBuffers(file);
    // CloseHandle stands first so that the handle is closed even after a failed write or flush.
    return CloseHandle(file) && flushed;
}

} // namespace

std::shared_ptr<buffer> readFile(const _bstr_t& fileName)
{
    const wchar_t* name = textOf(fileName);
    struct _stat64i32 status;
    if (_wstat64i32(name, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG || status.st_size < 0)
        throw EKCL::cannotReadFile(L"%s", name);
    File file(_wfopen(name, L"rb"));
    if (!file)
        throw EKCL::cannotReadFile(L"%s", name);
    auto content = std::make_shared<buffer>(static_cast<unsigned long>(status.st_size));
    // The size was taken before opening: a file that has shrunk since then fails here, and bytes
    // added later are not read.
    if (std::fread(content->data(), 1, content->size(), file.get()) != content->size())
        throw EKCL::cannotReadFile(L"%s", name);
    return content;
}

void writeFile(const _bstr_t& fileName, const unsigned char* bytes, unsigned long length)
{
    File file(_wfopen(textOf(fileName), L"w+b"));
    if (!file)
        throw EKCL::cannotCreateFile();
    if (std::fwrite(bytes, 1, length, file.get()) != length)
        throw EKCL::cannotCreateFile();
    // Closing writes out buffered data and can fail, so it is done by hand and checked; release()
    // keeps FileCloser from closing a second time.
    if (std::fclose(file.release()) != 0)
        throw EKCL::cannotCreateFile();
}

void replaceFile(const _bstr_t& fileName, const unsigned char* bytes, unsigned long length)
{
    const std::wstring target = textOf(fileName);
    wchar_t temporary[MAX_PATH] = {};
    // The temporary file goes next to the target because the move below is not allowed to copy
    // across volumes. Passing 0 makes the system pick a free name and create the file, so a
    // failure later has to delete it.
    if (target.empty() || !GetTempFileNameW(folderOf(target).c_str(), L"kcl", 0, temporary))
        throw EKCL::cannotCreateFile();
    if (!writeWhole(temporary, bytes, length) ||
        !MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary);
        throw EKCL::cannotCreateFile();
    }
}

} // namespace kcl

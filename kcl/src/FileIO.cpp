#include "kcl/FileIO.h"

#include "kcl/Exception.h"

#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>

namespace kcl {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

const wchar_t* textOf(const _bstr_t& text)
{
    const wchar_t* characters = text;
    return characters ? characters : L"";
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
    if (std::fclose(file.release()) != 0)
        throw EKCL::cannotCreateFile();
}

} // namespace kcl

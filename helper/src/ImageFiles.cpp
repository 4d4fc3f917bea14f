/*
 * Loads and saves memory images as binary or HEX files. Both directions check the format code,
 * expand the name, take the form from the extension if the code asks for that, and only then touch
 * the file. Loading reads the whole file into memory before interpreting it. Saving has the full
 * content ready before writeFileReplacing swaps it in through a temporary file.
 */
#include "ImageFiles.h"

#include "HelperExceptions.h"
#include "HexFile.h"

#include <windows.h>

#include <cwctype>
#include <memory>

namespace CKavrel {
namespace {

constexpr std::size_t kMaxValueChars = 4096;
// Far more than any real name needs; reached only by a value that leads back to its token.
constexpr int kMaxExpansions = 256;

std::wstring environmentValue(const std::wstring& variable)
{
    std::wstring value(kMaxValueChars, L'\0');
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(variable.c_str(), value.data(), static_cast<DWORD>(value.size()));
    // A result of 0 covers an unset and an empty variable alike. For a value that does not fit,
    // the call returns the size needed with the terminator, so 4096 characters give 4097 and fail
    // here too.
    if (length == 0 || length >= kMaxValueChars)
        throw EExpandFilename();
    // Cuts off the unused null characters, which would otherwise be spliced into the middle of the
    // name.
    value.resize(length);
    return value;
}

std::wstring lowerCase(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

struct HandleCloser {
    void operator()(HANDLE handle) const
    {
        // CreateFileW fails with INVALID_HANDLE_VALUE, not null, so unique_ptr takes it for an
        // owned handle and calls the deleter.
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

std::wstring folderOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return L".";
    // A root keeps its slash: "C:\a.bin" gives "C:\", because "C:" alone means the current folder
    // of that drive. "dir\a.bin" gives "dir".
    if (slash == 0 || (slash == 2 && path[1] == L':'))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

bool writeAll(HANDLE file, const void* bytes, std::size_t count)
{
    const auto* next = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        // WriteFile takes a 32-bit count, so larger content goes out in pieces of at most 1 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, next, chunk, &written, nullptr) || written != chunk)
            return false;
        next += chunk;
        count -= chunk;
    }
    return FlushFileBuffers(file) != FALSE;
}

ImageFormat chosenFormat(long format, const wchar_t* whatFailed)
{
    switch (format) {
    case 0:
        return ImageFormat::byExtension;
    case 1:
        return ImageFormat::binary;
    case 2:
        return ImageFormat::hex;
    default:
        throw EBuffer::invalidEncoding(whatFailed);
    }
}

} // namespace

std::wstring expandFilename(const std::wstring& name)
{
    std::wstring text = name;
    std::size_t from = 0;
    for (int expansions = 0;;) {
        const std::size_t first = text.find(L'%', from);
        if (first == std::wstring::npos)
            return text;
        const std::size_t second = text.find(L'%', first + 1);
        // A '%' that opens no name ("50%off", "100%%") is part of the name.
        if (second == std::wstring::npos)
            return text;
        if (second == first + 1) {
            // The second '%' may open a name itself: in "100%%TEMP%" the search goes on at index 4
            // and finds %TEMP%.
            from = second;
            continue;
        }
        // Compared before it is incremented: 256 replacements go through and the 257th throws.
        if (expansions++ == kMaxExpansions)
            throw EExpandFilename();
        const std::wstring value = environmentValue(text.substr(first + 1, second - first - 1));
        text.replace(first, second - first + 1, value);
        from = 0;
    }
}

ImageFormat formatOfName(const std::wstring& name)
{
    const std::size_t dot = name.rfind(L'.');
    // Without a dot the extension is empty and ends in the exception. A dot in a folder name does
    // too: "v1.0\image" yields "0\image".
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : lowerCase(name.substr(dot + 1));
    if (extension == L"hex")
        return ImageFormat::hex;
    if (extension == L"bin")
        return ImageFormat::binary;
    throw EBuffer::invalidFormat();
}

std::vector<std::uint8_t> readWholeFile(const std::wstring& path)
{
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        throw EBuffer::fileNotFound();
    LARGE_INTEGER size{};
    // The limit of 2^31 - 1 keeps the size inside the DWORD that ReadFile takes, so a single call
    // can read everything.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF)
        throw EBuffer::readFailed();
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        throw EBuffer::readFailed();
    }
    DWORD read = 0;
    // An empty file is valid and gives an empty vector without a read.
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()))
        throw EBuffer::readFailed();
    return bytes;
}

void writeFileReplacing(const std::wstring& path, const void* bytes, std::size_t count)
{
    // Wine's MoveFileEx replaces a read-only file, which Windows refuses.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES, the result for a missing target, has every bit set, so it must be
    // ruled out before the flags are tested.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        throw EBuffer::cannotOpen();
    wchar_t temporary[MAX_PATH + 16] = {};
    // With 0 as the number the call also creates the file, so each later failure has to delete it.
    // It lies in the target's folder because MoveFileExW, without the copy flag, cannot move
    // across volumes.
    if (!GetTempFileNameW(folderOf(path).c_str(), L"kvb", 0, temporary))
        throw EBuffer::cannotOpen();
    bool written = false;
    {
        // The inner scope closes the handle before the file is deleted or moved; opened with no
        // sharing, it would block both.
        const FileHandle file(
            CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE) {
            DeleteFileW(temporary);
            throw EBuffer::cannotOpen();
        }
        written = writeAll(file.get(), bytes, count);
    }
    if (!written) {
        DeleteFileW(temporary);
        throw EBuffer::writeFailed();
    }
    if (!MoveFileExW(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary);
        throw EBuffer::cannotOpen();
    }
}

void loadImage(MemoryImage& image, const std::wstring& name, long format)
{
    const ImageFormat form = chosenFormat(format, L"Couldn't load buffer.");
    const std::wstring path = expandFilename(name);
    const ImageFormat chosen = form == ImageFormat::byExtension ? formatOfName(path) : form;
    std::vector<std::uint8_t> bytes = readWholeFile(path);
    if (chosen == ImageFormat::hex) {
        HEXFileParser parser(bytes);
        // The image is assigned only after parse has returned, so an exception from the parser
        // leaves it untouched.
        parser.parse();
        image = parser.image();
        return;
    }
    // Taken before the call, because the order in which arguments are evaluated is open and bytes
    // may already be moved from. A binary file carries no addresses or gaps, so it loads at 0 with
    // every byte marked as data.
    const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
    image.assign(0, std::move(bytes), std::vector<std::uint8_t>(size, 1));
}

void saveImage(const MemoryImage& image, const std::wstring& name, long format)
{
    const ImageFormat form = chosenFormat(format, L"Couldn't save buffer.");
    const std::wstring path = expandFilename(name);
    const ImageFormat chosen = form == ImageFormat::byExtension ? formatOfName(path) : form;
    if (chosen == ImageFormat::hex) {
        const std::string text = hexText(image);
        writeFileReplacing(path, text.data(), text.size());
    } else {
        // The binary form drops the start address and the marks: gap bytes are written with the
        // value they hold, and loading the file again gives an image at 0.
        writeFileReplacing(path, image.bytes().data(), image.bytes().size());
    }
}

} // namespace CKavrel

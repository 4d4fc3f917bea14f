// Loading and saving the memory image as Intel HEX or binary files.
#include "buffer/Buffer.h"
#include "buffer/BufferErrors.h"
#include "buffer/HEXFileParser.h"
#include "support/ExpandFilename.h"

#include "HexLines.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Kavrel {
namespace {

enum class Format { hex, bin };

// Ignores the result of fclose, which is enough for reading and for leaving on an error; the save
// functions close the file themselves.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Looks at the text after the last dot, in lower case, so "Image.HEX" is hex. A path without a dot
// is refused.
Format formatOf(const std::string& path)
{
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        throw EBuffer::invalidFormat();
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "hex")
        return Format::hex;
    if (extension == "bin")
        return Format::bin;
    throw EBuffer::invalidFormat();
}

// The whole file; false when it cannot be opened. An empty or short read throws EBuffer().
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        throw EBuffer();
    const long length = std::ftell(file.get());
    // Catches both a failed ftell (-1) and an empty file.
    if (length <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        throw EBuffer();
    bytes.resize(static_cast<std::size_t>(length));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        throw EBuffer();
    return true;
}

void writeAll(FILE* file, const void* data, std::size_t size)
{
    if (size && std::fwrite(data, 1, size, file) != size)
        throw EBuffer::cannotWrite();
}

// Builds the whole text in memory. Each line holds at most 32 bytes and stays within one 64 KiB
// block, since a data line carries only the low 16 address bits. A record at 0xFFF0 with 40 bytes
// gives an address line for 0, 16 bytes at 0xFFF0, an address line for 1 and 24 bytes at 0x0000.
std::string hexText(const Buffer& image)
{
    constexpr std::uint32_t kBytesPerLine = 32;
    std::string text;
    for (const auto& [start, record] : image.records()) {
        // 64 bits wide so that the block end does not wrap to 0 in the topmost 64 KiB.
        std::uint64_t address = record->address;
        std::size_t offset = 0;
        bool first = true;
        std::uint32_t upper = 0;
        while (offset < record->data.size()) {
            const std::uint64_t blockEnd = (address & ~0xFFFFull) + 0x10000;
            const std::size_t count = static_cast<std::size_t>(
                std::min<std::uint64_t>({kBytesPerLine, record->data.size() - offset, blockEnd - address}));
            const std::uint32_t lineUpper = static_cast<std::uint32_t>(address >> 16) & 0xFFFF;
            // Each non-empty record starts with its own address line, even if the upper half has
            // not changed since the record before.
            if (first || lineUpper != upper)
                CKavrel::appendHexLinearAddress(text, static_cast<std::uint16_t>(lineUpper));
            first = false;
            upper = lineUpper;
            CKavrel::appendHexData(text, static_cast<std::uint16_t>(address & 0xFFFF), record->data.data() + offset, count);
            address += count;
            offset += count;
        }
    }
    CKavrel::appendHexEnd(text);
    return text;
}

void saveHex(const Buffer& image, const std::string& path)
{
    // The text is made before the file is opened, so a failure while building it does not truncate
    // an existing file.
    const std::string text = hexText(image);
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw EBuffer::cannotOpen();
    writeAll(file.get(), text.data(), text.size());
    // Buffered bytes may reach the disk only on closing, so the result is checked here; release()
    // keeps the deleter from closing the file a second time.
    if (std::fclose(file.release()) != 0)
        throw EBuffer::cannotWrite();
}

// Writes the bytes from the start address on and no address at all, so loading the file again
// places the image at 0.
void saveBinary(const Buffer& image, const std::string& path)
{
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw EBuffer::cannotOpen();
    static const std::uint8_t kHole[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::uint32_t position = image.getStartAddress();
    for (const auto& [start, record] : image.records()) {
        // Fills a hole in pieces of at most 32 bytes: 70 missing bytes go out as 32, 32 and 6.
        while (position < record->address) {
            const std::uint32_t piece = std::min<std::uint32_t>(sizeof kHole, record->address - position);
            writeAll(file.get(), kHole, piece);
            position += piece;
        }
        writeAll(file.get(), record->data.data(), record->data.size());
        position = record->end();
    }
    if (std::fclose(file.release()) != 0)
        throw EBuffer::cannotWrite();
}

} // namespace

// The format is settled before the file is read, so an unsupported extension is reported whether
// or not the file exists. Both formats end as one image with its cursor at the first record.
BufferRef Buffer::load(const std::string& path, std::uint32_t mergeGap)
{
    const std::string expanded = expandFilename(path);
    const Format format = formatOf(expanded);
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(expanded, bytes)) {
        if (format == Format::hex)
            throw EHEXFileParser::notFound();
        throw EBuffer();
    }
    BufferRef image(new Buffer(mergeGap));
    if (format == Format::hex) {
        Buffer parsed(mergeGap);
        HEXFileParser(bytes).parse(parsed);
        // The scratch image already holds distinct start addresses, so addRecord drops none of
        // them here.
        for (const auto& [start, record] : parsed.records())
            image->addRecord(record);
        image->mergeAdjacent();
    } else {
        // A binary file carries no address, so its single record starts at 0.
        RecordRef record(new Record(0, static_cast<std::uint32_t>(bytes.size())));
        record->data = std::move(bytes);
        image->addRecord(record);
    }
    // addRecord leaves the cursor at the end; without this, nextRecord() would return nothing for
    // a binary file.
    image->restart();
    return image;
}

// Picks the format from the expanded name, as load does.
void Buffer::save(const std::string& path) const
{
    const std::string expanded = expandFilename(path);
    if (formatOf(expanded) == Format::hex)
        saveHex(*this, expanded);
    else
        saveBinary(*this, expanded);
}

} // namespace Kavrel

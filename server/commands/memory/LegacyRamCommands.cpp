/*
 * Converts the arguments of four RAM commands and passes the transfer to wordRead, blockRead or
 * blockWrite. The block commands supply a size limit and a small function that builds the request
 * head for each piece, so the command byte and address width are decided here. Reads give their
 * array to deliverRead, which returns it or saves it to a file; writes return empty results. The
 * target address of a write is the optional address argument plus the lower bound of the data
 * array.
 */
#include "LegacyRamCommands.h"

#include "FlashErrors.h"
#include "MemoryData.h"
#include "MemoryDescriptions.h"
#include "RamTransfers.h"

namespace CKavrel {

using namespace memory;

namespace {

constexpr ValueDescriptionFields kFileName{.name = L"[Filename]", .type = 3, .isOptional = true};
constexpr ValueDescriptionFields kData{.name = L"Data", .type = 1, .maxValue = 255, .isArray = true, .isOptional = true};

_bstr_t fileNameAt(const Arguments& given, long index)
{
    // A missing name becomes an empty one, which the reads treat as "no file".
    return given.count() > index ? given.text(index) : _bstr_t();
}

// The data argument of a write: a VT_ARRAY | VT_VARIANT value.
const VARIANT& writeData(const Arguments& given)
{
    // The returned reference points into the argument array, so `given` must outlive its use.
    const VARIANT& value = given.at(0);
    if (!isVariantArray(value))
        throw ECommand(errors::commandWrongVariantType);
    return value;
}

} // namespace

void LegacyRamReadImp::describeParameters()
{
    describe({{.name = L"Address", .type = 1, .maxValue = 65535}, {.name = L"Size", .type = 1, .maxValue = 65535}, kFileName},
             {kData});
}

void LegacyRamReadImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    const Arguments given(arguments);
    // Conversion to VT_UI2 raises on 65536 or -1, so a value that does not fit is never cut down
    // to a wrong address.
    const std::uint16_t address = given.unsigned16(0);
    const std::uint16_t size = given.unsigned16(1);
    const _bstr_t fileName = fileNameAt(given, 2);
    SAFEARRAY* data = wordRead(this, transaction, address, size);
    deliverRead(data, fileName, fileName.length() > 0, results);
    setProgress(transaction, 1.0);
}

void LegacyRamRead2Imp::describeParameters()
{
    describe({{.name = L"Address", .type = 1, .maxValue = describing::kMaxUnsigned32},
              {.name = L"Size", .type = 1, .maxValue = describing::kMaxUnsigned32},
              kFileName},
             {kData});
}

void LegacyRamRead2Imp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    nameIfUnnamed(transaction, L"Reading ram");
    const Arguments given(arguments);
    const std::uint32_t address = given.unsigned32(0);
    const std::uint32_t size = given.unsigned32(1);
    const _bstr_t fileName = fileNameAt(given, 2);
    // A read of size 0 takes limit 1 and does not ask for maxSendSize.
    const long limit = size > 0 ? maxSendSize(this) - 1 : 1;
    // Each block's request has nine elements: 16 bytes from 0x20001000 give 0x52, 20 00 10 00, 00
    // 00 00 10.
    SAFEARRAY* data = blockRead(this, transaction, address, size, limit, [](std::uint32_t from, std::uint32_t n) {
        return Request(0x52).bigEndian(from, 4).bigEndian(n, 4);
    });
    deliverRead(data, fileName, fileName.length() > 0, results);
    setProgress(transaction, 1.0);
}

void LegacyRamWriteImp::describeParameters()
{
    describe({describing::writeData, {.name = L"[Address]", .type = 1, .maxValue = 65535, .isOptional = true}}, {});
}

void LegacyRamWriteImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    nameIfUnnamed(transaction, L"Writing ram");
    const Arguments given(arguments);
    const std::uint16_t base = given.count() > 1 ? given.unsigned16(1) : 0;
    const DataView data(writeData(given));
    // The sum is widened, not cut to 16 bits, so the range check sees all of it: base 0xFFFF with
    // lower bound 1 arrives as 0x10000.
    const auto start = static_cast<std::uint32_t>(base + data.lowerBound());
    checkSixteenBitRange(start, data.count());
    // The command byte and two address bytes take three places of each message; a maxReceiveSize
    // of 64 leaves 61 for data. Empty data takes limit 1 without asking for the size.
    const long limit = data.count() > 0 ? maxReceiveSize(this) - 3 : 1;
    blockWrite(this, transaction, data, start, limit,
               [](std::uint32_t to, std::uint32_t) { return Request(0x13).bigEndian(to, 2); });
    *results = noResults();
    setProgress(transaction, 1.0);
}

void LegacyRamWrite2Imp::describeParameters()
{
    describe({describing::writeData, describing::writeAddress}, {});
}

void LegacyRamWrite2Imp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    nameIfUnnamed(transaction, L"Writing ram");
    const Arguments given(arguments);
    const std::uint32_t base = given.count() > 1 ? given.unsigned32(1) : 0;
    const DataView data(writeData(given));
    // The head is five elements here, the command byte and four address bytes, so 64 leaves 59 for
    // data.
    const long limit = data.count() > 0 ? maxReceiveSize(this) - 5 : 1;
    // The lower bound is added modulo 2^32, so a negative one moves the address down: base 0x1000
    // with bound -16 starts at 0x0FF0.
    blockWrite(this, transaction, data, base + static_cast<std::uint32_t>(data.lowerBound()), limit,
               [](std::uint32_t to, std::uint32_t) { return Request(0x53).bigEndian(to, 4); });
    *results = noResults();
    setProgress(transaction, 1.0);
}

} // namespace CKavrel

/*
 * Turns the arguments of the RAM and NVRAM commands into board requests and hands the splitting
 * into blocks to the shared transfers. A read works out its block limit from the send size, passes
 * a small function that builds the request of one block, and gives the collected array to
 * finishRead. A write adds the array's lower bound to its base address and leaves room for the
 * request header in each message. NVRAM writes are the exception: they run their own loop, because
 * each block goes through the chip buffer first.
 */
#include "RamCommands.h"

#include "ChainLinks.h"
#include "ChipBufferWrite.h"
#include "CommandRun.h"
#include "FlashErrors.h"
#include "FlashImage.h"
#include "CommandErrors.h"
#include "ComOperation.h"
#include "MemoryDescriptions.h"
#include "MemoryErrors.h"
#include "ParameterCheck.h"
#include "RamTransfers.h"

#include <algorithm>

namespace CKavrel {

using namespace memory;

namespace {

constexpr ValueDescriptionFields kSpaceIndex{.name = L"address space index", .type = 1, .maxValue = 255};

// The read's file name: argument `index` when given; an empty one returns the data.
_bstr_t fileNameAt(const Arguments& given, long index)
{
    return given.count() > index ? given.text(index) : _bstr_t();
}

void finishRead(SAFEARRAY* data, const _bstr_t& fileName, SAFEARRAY** results)
{
    deliverRead(data, fileName, fileName.length() > 0, results);
}

// The data array argument; another type is `refusal`.
template <class Refusal>
const VARIANT& dataArgument(const Arguments& given, long index, Refusal&& refusal)
{
    const VARIANT& value = given.at(index);
    // The refusal has to throw; if it returned, the value would be passed on as an array anyway.
    // The result refers into the arguments, so `given` must outlive it.
    if (!isVariantArray(value))
        refusal();
    return value;
}

[[noreturn]] void wrongVariantType()
{
    throw ECommand(errors::commandWrongVariantType);
}

// The descriptions of a command's list, as the parameter check takes them.
CommandImp::Descriptions descriptionsOf(SAFEARRAY* array)
{
    // Takes over the array and frees it on return, so the caller must not use or free it
    // afterwards.
    const OwnedArray held(array);
    CommandImp::Descriptions descriptions;
    const DataView elements(array);
    for (long i = 0; i < elements.count(); ++i)
        descriptions.emplace_back(V_DISPATCH(&elements.at(i)));
    return descriptions;
}

} // namespace

bool hasPropertyText(IKV_Properties* command, const wchar_t* name, const wchar_t* text)
{
    // The property is looked for first, so a command without it gives false. The text lives until
    // the end of this expression, long enough for the view to be compared. The match is exact,
    // including case.
    return chain::hasProperty(command, name) && std::wstring_view(chain::textOf(chain::propertyText(command, name))) == text;
}

// ---- NVRAMRead ----

void NVRAMReadImp::describeParameters()
{
    describe({{.name = L"address", .type = 1, .maxValue = 65535},
              {.name = L"size", .type = 1, .maxValue = 65535},
              {.name = L"[Filename]", .type = 3, .isOptional = true}},
             {describing::buffer});
}

void NVRAMReadImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    setName(transaction, L"Reading nvram");
    const Arguments given(arguments);
    const std::uint16_t address = given.unsigned16(0);
    const std::uint16_t size = given.unsigned16(1);
    const _bstr_t fileName = fileNameAt(given, 2);
    // The block's size is sent in one byte and the reply has the command byte in front of the
    // data, hence 255 at most and one less for data. A send size of 64 gives 63-byte blocks, so
    // 300 bytes take four of them and one of 48. With nothing to read the send size is not asked
    // for.
    const long limit = size > 0 ? std::min(maxSendSize(this), 255L) - 1 : 1;
    SAFEARRAY* data = blockRead(this, transaction, address, size, limit, [](std::uint32_t from, std::uint32_t n) {
        return Request(0x17).bigEndian(from & 0xFFFF, 2).byte(static_cast<std::uint8_t>(n));
    });
    finishRead(data, fileName, results);
    setProgress(transaction, 1.0);
}

// ---- NVRAMWrite ----

void NVRAMWriteImp::describeParameters()
{
    describe({describing::writeData, {.name = L"[Address]", .type = 1, .maxValue = 65535, .isOptional = true}}, {});
}

void NVRAMWriteImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const unsigned long bufferAddress = componentNumber(component(), L"ChipBufferAddress", chipBufferAddress());
    const unsigned long bufferSize = componentNumber(component(), L"ChipBufferSize", chipBufferSize());
    setProgress(transaction, 0.0);
    setName(transaction, L"writing nvram");
    const Arguments given(arguments);
    const DataView data(dataArgument(given, 0, wrongVariantType));
    const std::uint16_t base = given.count() > 1 ? given.unsigned16(1) : 0;
    // The array's lower bound is an offset from the base: base 0x0100 and lower bound 0x20 start
    // the write at 0x0120.
    const auto start = static_cast<std::uint16_t>(base + data.lowerBound());
    const long count = data.count();
    checkSixteenBitRange(start, count);
    // An empty array succeeds here, before the buffer settings are judged, and the division for
    // the progress below never sees a count of zero.
    if (count == 0) {
        *results = noResults();
        setProgress(transaction, 1.0);
        return;
    }
    // The buffer address has to fit the two-byte field of the program request.
    if (bufferAddress > 0xFFFF)
        throw ECommand(errors::commandSourceTooFar);
    // A size of zero would make every block empty and the loop below endless; one above 0xFFFF
    // could give a length that does not fit its two-byte field.
    if (bufferSize == 0 || bufferSize > 0xFFFF)
        refuseBlockSetting(L"ChipBufferSize", bufferSize);
    const long maxReceive = maxReceiveSize(this);
    const BoardExchange exchange = commandExchange(this, transaction);
    for (long done = 0; done < count;) {
        // A block is at most one chip buffer: with a buffer of 128 bytes, 300 bytes go as 128, 128
        // and 44.
        const long n = std::min<long>(count - done, static_cast<long>(bufferSize));
        FlashBytes block;
        for (long i = done; i < done + n; ++i)
            block.push_back(convertedByte(data.at(i)));
        // The buffer must be filled before the program request, which carries no data, only the
        // buffer address, the NVRAM address and the length.
        loadChipBuffer(exchange, block, static_cast<std::uint16_t>(bufferAddress), maxReceive);
        BoardRequest program;
        program.i4(0x15).field(bufferAddress, 2).field(static_cast<std::uint32_t>(start + done), 2).field(
            static_cast<std::uint32_t>(n), 2);
        // Each block reuses the same buffer address, so the acknowledgement is checked before the
        // next one is loaded over it.
        checkAck(exchangeBytes(exchange, program));
        done += n;
        setProgress(transaction, static_cast<double>(done) / static_cast<double>(count));
    }
    *results = noResults();
    setProgress(transaction, 1.0);
}

// ---- RamRead ----

void RamReadImp::describeParameters()
{
    describe({describing::address, describing::size, describing::fileName}, {describing::buffer});
}

void RamReadImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    nameIfUnnamed(transaction, L"Reading ram");
    const Arguments given(arguments);
    const _bstr_t fileName = fileNameAt(given, 2);
    SAFEARRAY* data = nullptr;
    // The mode is looked up on each run. Word reads send a two-byte address, so in this mode
    // address and size are taken as 16-bit values; otherwise both are 32-bit.
    if (hasPropertyText(this, L"WorkingMode", L"UsingRegisters")) {
        const std::uint16_t address = given.unsigned16(0);
        const std::uint16_t size = given.unsigned16(1);
        data = wordRead(this, transaction, address, size);
    } else {
        const std::uint32_t address = given.unsigned32(0);
        const std::uint32_t size = given.unsigned32(1);
        // The reply has the command byte in front of the data, so a send size of 64 leaves 63
        // bytes for a block. The size is not limited to 255 as in the NVRAM read, because this
        // request sends it in four bytes.
        const long limit = size > 0 ? maxSendSize(this) - 1 : 1;
        data = blockRead(this, transaction, address, size, limit, [](std::uint32_t from, std::uint32_t n) {
            return Request(0x52).bigEndian(from, 4).bigEndian(n, 4);
        });
    }
    finishRead(data, fileName, results);
    setProgress(transaction, 1.0);
}

// ---- RamReadAddrSpace ----

void RamReadAddrSpaceImp::describeParameters()
{
    describe({kSpaceIndex, describing::address, describing::size, describing::fileName}, {describing::buffer});
}

void RamReadAddrSpaceImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    nameIfUnnamed(transaction, L"Reading ram");
    const Arguments given(arguments);
    const std::uint8_t space = given.byte(0);
    const std::uint32_t address = given.unsigned32(1);
    const std::uint32_t size = given.unsigned32(2);
    const _bstr_t fileName = fileNameAt(given, 3);
    const long limit = size > 0 ? maxSendSize(this) - 1 : 1;
    // The space number is captured by value and repeated in the request of each block.
    SAFEARRAY* data = blockRead(this, transaction, address, size, limit, [space](std::uint32_t from, std::uint32_t n) {
        return Request(0x56).byte(space).bigEndian(from, 4).bigEndian(n, 4);
    });
    finishRead(data, fileName, results);
    setProgress(transaction, 1.0);
}

// ---- RamWrite ----

void RamWriteImp::describeParameters()
{
    describe({describing::writeData, describing::writeAddress}, {});
}

// Puts the argument checks around execute. The inputs are checked before anything is sent; the
// outputs only after the data has been written, so a failure there does not undo the write.
STDMETHODIMP RamWriteImp::Execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(results);
        if (argumentCheck()) {
            // The getter fills in an array that descriptionsOf takes over, so it is not freed
            // here.
            SAFEARRAY* inputs = nullptr;
            chain::check(GetInputDescriptions(&inputs), static_cast<IKV_Command*>(this), IID_IKV_Command);
            checkValues(arguments, descriptionsOf(inputs));
        }
        execute(transaction, arguments, results);
        if (argumentCheck()) {
            SAFEARRAY* outputs = nullptr;
            chain::check(GetOutputDescriptions(&outputs), static_cast<IKV_Command*>(this), IID_IKV_Command);
            checkValues(*results, descriptionsOf(outputs));
        }
    });
}

void RamWriteImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    nameIfUnnamed(transaction, L"Writing ram");
    const Arguments given(arguments);
    const DataView data(dataArgument(given, 0, wrongVariantType));
    // Without data the receive size is not asked for and the limits below become -3 or -5. That
    // does no harm, because blockWrite refuses a limit only when there are elements to write.
    const long messageSize = data.count() > 0 ? maxReceiveSize(this) : 0;
    if (hasPropertyText(this, L"WorkingMode", L"16bit")) {
        const std::uint16_t base = given.count() > 1 ? given.unsigned16(1) : 0;
        const auto start = static_cast<std::uint16_t>(base + data.lowerBound());
        checkSixteenBitRange(start, data.count());
        // The header is the command byte and two address bytes, so a receive size of 64 leaves 61
        // data bytes per block. The attempt count applies to each block, not to the whole write.
        blockWrite(this, transaction, data, start, messageSize - 3,
                   [](std::uint32_t to, std::uint32_t) { return Request(0x13).bigEndian(to, 2); }, attemptCount());
    } else {
        const std::uint32_t base = given.count() > 1 ? given.unsigned32(1) : 0;
        // Here the address takes four bytes, so the header is five and a receive size of 64 leaves
        // 59. The unsigned sum also works for a negative lower bound: a read from 0x80000000
        // returns an array whose bound is negative, and the cast gives the same address back.
        blockWrite(this, transaction, data, base + static_cast<std::uint32_t>(data.lowerBound()), messageSize - 5,
                   [](std::uint32_t to, std::uint32_t) { return Request(0x53).bigEndian(to, 4); }, attemptCount());
    }
    *results = noResults();
    setProgress(transaction, 1.0);
}

// ---- RamWriteAddrSpace ----

void RamWriteAddrSpaceImp::describeParameters()
{
    describe({kSpaceIndex, {.name = L"buffer", .type = 1, .maxValue = 255, .isArray = true, .allowEmpty = true},
              describing::writeAddress},
             {});
}

void RamWriteAddrSpaceImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    nameIfUnnamed(transaction, L"Writing ram");
    const Arguments given(arguments);
    const std::uint8_t space = given.byte(0);
    // Another type is refused with the general invalid parameter exception, not with the ECommand
    // error of the other writes here.
    const DataView data(dataArgument(given, 1, [] { throw kcl::Exception::invalidParameter(); }));
    const std::uint32_t base = given.count() == 3 ? given.unsigned32(2) : 0;
    // The header takes six elements: a block leaves room for them in one message.
    const long limit = data.count() > 0 ? maxReceiveSize(this) - 6 : 1;
    // No attempt count is passed, so blockWrite's default of one holds and the first failing block
    // ends the command.
    blockWrite(this, transaction, data, base + static_cast<std::uint32_t>(data.lowerBound()), limit,
               [space](std::uint32_t to, std::uint32_t) { return Request(0x57).byte(space).bigEndian(to, 4); });
    *results = noResults();
    setProgress(transaction, 1.0);
}

} // namespace CKavrel

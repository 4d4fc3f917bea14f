/*
 * Moves chip memory between COM arrays and the plug-in, one block or many blocks per call. Every
 * operation first requires a bound object, then holds each block against the address window, then
 * checks the transaction, and only after that calls the proxy. The batch operations convert and
 * check all their blocks before the single plug-in call, so one bad block stops the whole batch
 * with nothing transferred. Dumps and results are made after the transfer, and a transfer that
 * throws produces neither.
 */
#include "PluginMemoryAccessImp.h"

#include "ComOperation.h"

#include <kcl/Conversions.h>
#include <kcl/VariantArray.h>

#include <memory>
#include <vector>

namespace CKavrel {

struct PluginMemoryAccessCore::Block {
    unsigned long address;
    std::vector<unsigned char> bytes;
};

namespace {

using ArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// The elements of a one-dimensional SAFEARRAY of VARIANT, copied.
std::vector<_variant_t> elementsOf(SAFEARRAY* array)
{
    std::vector<_variant_t> elements;
    kcl::detail::VariantArrayReader reader(array);
    for (long i = 0; i < reader.count(); ++i)
        elements.emplace_back(reader.at(i));
    return elements;
}

// Accepts whatever VariantChangeType can turn into an unsigned 32-bit number, so the text "4096"
// works as well as the integer; a value that cannot be converted throws its HRESULT.
unsigned long toAddress(const _variant_t& value)
{
    _variant_t converted;
    // The API takes a non-const source, but the result goes to a separate variant, so the caller's
    // value stays unchanged.
    const HRESULT hr = VariantChangeType(&converted, const_cast<VARIANT*>(static_cast<const VARIANT*>(&value)), 0, VT_UI4);
    if (FAILED(hr))
        _com_issue_error(hr);
    return V_UI4(&converted);
}

// Converts to a signed type, unlike toAddress, so that a negative length arrives as such and
// readBatches can reject it.
long toLength(const _variant_t& value)
{
    _variant_t converted;
    const HRESULT hr = VariantChangeType(&converted, const_cast<VARIANT*>(static_cast<const VARIANT*>(&value)), 0, VT_I4);
    if (FAILED(hr))
        _com_issue_error(hr);
    return V_I4(&converted);
}

// One block's bytes as VT_I4 values, the form of a batch read's result.
SAFEARRAY* integerArray(const std::vector<unsigned char>& bytes)
{
    // The holder destroys the array if a later element fails; release at the end passes ownership
    // to the caller.
    ArrayHolder array(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(bytes.size())));
    if (!array)
        _com_issue_error(E_OUTOFMEMORY);
    for (LONG i = 0; i < static_cast<LONG>(bytes.size()); ++i) {
        // Each byte is widened without sign, so 0xFF becomes 255 and not -1.
        _variant_t value(static_cast<long>(bytes[static_cast<size_t>(i)]));
        const HRESULT hr = SafeArrayPutElement(array.get(), &i, &value);
        if (FAILED(hr))
            _com_issue_error(hr);
    }
    return array.release();
}

// The records point into the vectors and copy no bytes. The vectors must therefore outlive the
// plug-in call and must not be resized once the records exist. A batch read fills the vectors
// through these same pointers.
std::vector<KVP_MemoryBatchRecord> recordsOf(std::vector<unsigned char>* first, const unsigned long* addresses,
                                             size_t count)
{
    std::vector<KVP_MemoryBatchRecord> records(count);
    for (size_t i = 0; i < count; ++i)
        records[i] = KVP_MemoryBatchRecord{first[i].data(), static_cast<unsigned>(addresses[i]),
                                           static_cast<int>(first[i].size())};
    return records;
}

} // namespace

void PluginMemoryAccessCore::requireBound() const
{
    if (!isBound())
        throw EMemAccess(errors::memAccessNotConnected);
}

// Both window bounds are inclusive. With a window of 0x1000 to 0x10FF, 16 bytes at 0x10F0 end at
// 0x10FF and pass, while 17 bytes end at 0x1100 and throw. Lengths 0 and 1 are judged by the
// address alone. The sum is done in 64 bits because two bytes at 0xFFFFFFFF would otherwise wrap
// to 0 and pass. If the start lies above the end, no address passes.
void PluginMemoryAccessCore::checkWindow(unsigned long address, long length) const
{
    // Each bound is read once, so both tests use the same values even if another thread moves the
    // window meanwhile.
    const unsigned long start = static_cast<unsigned long>(m_startMemory);
    const unsigned long end = static_cast<unsigned long>(m_endMemory);
    if (address < start || address > end)
        throw EMemAccess(errors::memAccessInvalidAddress);
    // The last byte of the block as well: an access must not run past the window's end.
    if (length > 1 && static_cast<unsigned long long>(address) + static_cast<unsigned long>(length) - 1 > end)
        throw EMemAccess(errors::memAccessInvalidAddress);
}

// Bounds set by a caller lie between 0 and 0x7FFFFFFF. The start is not compared with the end
// here, so the two can be set in either order.
void PluginMemoryAccessCore::setStartMemory(long address)
{
    if (address < 0)
        throw kcl::Exception::invalidParameter();
    m_startMemory = address;
}

// The initial end of -1 cannot be set again through this method, because negative values are
// refused.
void PluginMemoryAccessCore::setEndMemory(long address)
{
    if (address < 0)
        throw kcl::Exception::invalidParameter();
    m_endMemory = address;
}

void PluginMemoryAccessCore::read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data)
{
    requireArgument(transaction);
    requireArgument(data);
    // A negative count would size the buffer from a huge number.
    if (count < 0)
        throw kcl::Exception::invalidParameter();
    requireBound();
    // Addresses from 0x80000000 upward arrive as negative longs; the cast restores them, so
    // -2147483648 means 0x80000000.
    const unsigned long start = static_cast<unsigned long>(address);
    checkWindow(start, count);
    const TransactionText text = describeTransaction(transaction);
    const _bstr_t name = connectionName();
    traceLine(2, L"[plugin raw memory access read: %s]: attempt to read from address 0x%x, %d number of bytes, transaction id %d (%s)",
              static_cast<const wchar_t*>(name), static_cast<unsigned>(start), count, text.id, text.name.c_str());
    // Last check before the chip is touched; it follows the trace so that refused attempts are
    // logged too.
    checkTransaction(transaction);
    std::vector<unsigned char> bytes(static_cast<size_t>(count));
    transfer([&] { proxy()->memoryRead(connection(), bytes.data(), static_cast<unsigned>(start), count); });
    traceLine(1, L"[plugin raw memory access read %s] received data %s", static_cast<const wchar_t*>(name),
              kcl::toHexList(bytes.data(), count).c_str());
    SAFEARRAY* result = arrayOf(bytes.data(), count);
    report(kDumpReceived, result);
    *data = result;
}

void PluginMemoryAccessCore::write(IKV_Transaction* transaction, long address, SAFEARRAY* data)
{
    requireArgument(transaction);
    requireArgument(data);
    requireBound();
    const unsigned long start = static_cast<unsigned long>(address);
    const ztk::auto_ptr<ztk::buffer> bytes = bytesOf(data);
    const int length = static_cast<int>(bytes->size());
    // The length is known only after the array has been converted, so the window check has to wait
    // until here.
    checkWindow(start, length);
    const TransactionText text = describeTransaction(transaction);
    const _bstr_t name = connectionName();
    traceLine(2, L"[plugin raw memory access write %s]: attempt to write %d bytes, transaction id %d (%s):",
              static_cast<const wchar_t*>(name), length, text.id, text.name.c_str());
    checkTransaction(transaction);
    transfer([&] { proxy()->memoryWrite(connection(), bytes->data(), static_cast<unsigned>(start), length); });
    traceLine(1, L"[plugin raw memory access write %s]: written to address 0x%x: %s", static_cast<const wchar_t*>(name),
              static_cast<unsigned>(start), kcl::toHexList(bytes->data(), length).c_str());
    report(kDumpSent, data);
}

// The requests form one flat list of address and length pairs: 0x1000, 4, 0x2000, 2 asks for four
// bytes at 0x1000 and two at 0x2000. The result has one inner array per pair, in the same order.
void PluginMemoryAccessCore::readBatches(IKV_Transaction* transaction, SAFEARRAY* requests, SAFEARRAY** data)
{
    requireArgument(transaction);
    requireArgument(requests);
    requireArgument(data);
    requireBound();
    const std::vector<_variant_t> pairs = elementsOf(requests);
    // Integer division counts complete pairs only, so five elements give two blocks.
    const size_t count = pairs.size() / 2;
    std::vector<unsigned long> addresses(count);
    std::vector<std::vector<unsigned char>> blocks(count);
    for (size_t i = 0; i < count; ++i) {
        addresses[i] = toAddress(pairs[2 * i]);
        const long length = toLength(pairs[2 * i + 1]);
        if (length < 0)
            throw kcl::Exception::invalidParameter();
        blocks[i].resize(static_cast<size_t>(length));
    }
    // Runs after all pairs are converted, so a conversion error anywhere is reported before a
    // window error.
    for (size_t i = 0; i < count; ++i)
        checkWindow(addresses[i], static_cast<long>(blocks[i].size()));
    const TransactionText text = describeTransaction(transaction);
    const _bstr_t name = connectionName();
    traceLine(2, L"[plugin raw memory access read %s]: attempt to read %d batch(es), transaction id %d (%s):",
              static_cast<const wchar_t*>(name), static_cast<int>(count), text.id, text.name.c_str());
    checkTransaction(transaction);
    // An empty batch has no first record to hand the plug-in.
    if (count > 0) {
        // Built only now that every block has its final size, since resizing could move the bytes
        // the records point to.
        std::vector<KVP_MemoryBatchRecord> records = recordsOf(blocks.data(), addresses.data(), count);
        transfer([&] { proxy()->memoryBatchRead(connection(), records.data(), static_cast<int>(count)); });
    }
    // Made for an empty batch as well, so the caller then gets an array with no elements instead
    // of a null pointer.
    ArrayHolder result(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count)));
    if (!result)
        _com_issue_error(E_OUTOFMEMORY);
    for (size_t i = 0; i < count; ++i) {
        ArrayHolder block(integerArray(blocks[i]));
        report(kDumpReceived, block.get());
        // A plain VARIANT is used because block keeps ownership of the inner array.
        // SafeArrayPutElement stores its own copy, and a _variant_t here would destroy the array a
        // second time.
        VARIANT element;
        VariantInit(&element);
        V_VT(&element) = VT_ARRAY | VT_VARIANT;
        V_ARRAY(&element) = block.get();
        LONG index = static_cast<LONG>(i);
        const HRESULT hr = SafeArrayPutElement(result.get(), &index, &element);
        if (FAILED(hr))
            _com_issue_error(hr);
    }
    *data = result.release();
}

// Takes two parallel arrays: element i of data is the array of bytes written at element i of
// addresses. Different element counts are refused before anything is converted.
void PluginMemoryAccessCore::writeBatches(IKV_Transaction* transaction, SAFEARRAY* addresses, SAFEARRAY* data)
{
    requireArgument(transaction);
    requireArgument(addresses);
    requireArgument(data);
    requireBound();
    const std::vector<_variant_t> addressElements = elementsOf(addresses);
    const std::vector<_variant_t> dataElements = elementsOf(data);
    if (addressElements.size() != dataElements.size())
        throw EMemAccess(errors::memAccessInvalidBuffers);
    const size_t count = addressElements.size();
    std::vector<unsigned long> starts(count);
    std::vector<std::vector<unsigned char>> blocks(count);
    for (size_t i = 0; i < count; ++i) {
        // Only an array of VARIANT is taken; an array of plain bytes (VT_ARRAY | VT_UI1) is
        // refused.
        if (V_VT(&dataElements[i]) != (VT_ARRAY | VT_VARIANT))
            throw EMemAccess(errors::memAccessInvalidBuffers);
        starts[i] = toAddress(addressElements[i]);
        const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(V_ARRAY(&dataElements[i]));
        // Copied because the converted buffer lasts only for this pass, while the records need all
        // blocks at once.
        blocks[i].assign(bytes->data(), bytes->data() + bytes->size());
    }
    for (size_t i = 0; i < count; ++i)
        checkWindow(starts[i], static_cast<long>(blocks[i].size()));
    const TransactionText text = describeTransaction(transaction);
    const _bstr_t name = connectionName();
    traceLine(2, L"[plugin raw memory access write %s]: attempt to write %d batch(es), transaction id %d (%s):",
              static_cast<const wchar_t*>(name), static_cast<int>(count), text.id, text.name.c_str());
    checkTransaction(transaction);
    // Placed after the transaction check, so even an empty batch needs an acceptable transaction.
    if (count == 0)
        return;
    const std::vector<KVP_MemoryBatchRecord> records = recordsOf(blocks.data(), starts.data(), count);
    transfer([&] { proxy()->memoryBatchWrite(connection(), records.data(), static_cast<int>(count)); });
    for (size_t i = 0; i < count; ++i) {
        const int length = static_cast<int>(blocks[i].size());
        traceLine(1, L"[plugin batch memory access write %s]: written batch to address 0x%x: %s",
                  static_cast<const wchar_t*>(name), static_cast<unsigned>(starts[i]),
                  kcl::toHexList(blocks[i].data(), length).c_str());
        // A temporary array made just for the dump; the holder frees it at the end of each pass.
        ArrayHolder block(arrayOf(blocks[i].data(), length));
        report(kDumpSent, block.get());
    }
}

} // namespace CKavrel

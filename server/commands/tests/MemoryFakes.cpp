/*
 * Backs the memory command tests with in-process fakes and the helpers that drive them. `run`
 * packs arguments into a VARIANT array, executes a command and gathers its HRESULT, results and
 * error text. FakeMemory serves transfers from a byte map and WindowI2C turns them into begin,
 * byte and end steps on the simulator window; each logs under its own mutex what it was asked.
 * RecordingTransaction notes progress and names, then forwards to the transaction that `recording`
 * put behind it.
 */
#include "MemoryFakes.h"

#include "BoardFakes.h"
#include "ComOperation.h"
#include "memory/MemoryData.h"
#include "CommandCreationStrings.h"
#include "ServerErrors.h"
#include "factory/CreationStrings.h"

#include <kcl/VariantArray.h>

namespace memorytest {
namespace {

SAFEARRAY* bytesArray(const Bytes& bytes)
{
    kcl::detail::NewVariantArray array(static_cast<long>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        V_VT(&array.elements()[i]) = VT_UI1;
        V_UI1(&array.elements()[i]) = bytes[i];
    }
    // release() gives the array up, so the receiver must destroy it.
    return array.release();
}

// The bytes of a caller's array, whatever its lower bound.
Bytes bytesIn(SAFEARRAY* data, std::vector<VARTYPE>* types = nullptr)
{
    const CKavrel::memory::DataView reader(data);
    Bytes bytes;
    for (long i = 0; i < reader.count(); ++i) {
        bytes.push_back(reader.lowByte(i));
        // The element type is noted as the caller passed it, because the byte from lowByte no
        // longer shows it.
        if (types)
            types->push_back(V_VT(&reader.at(i)));
    }
    return bytes;
}

} // namespace

Outcome run(IKV_Command* command, IKV_Transaction* transaction, const std::vector<_variant_t>& arguments)
{
    const boardtest::Array given(boardtest::variantArray(arguments));
    SAFEARRAY* results = nullptr;
    Outcome outcome;
    outcome.hr = command->Execute(transaction, given.get(), &results);
    // Fetched right after the failing call: COM keeps error information per thread, and a later
    // call may replace it.
    if (FAILED(outcome.hr))
        outcome.error = boardtest::lastErrorText();
    // Results are collected even when Execute failed; a null array leaves the vector empty. The
    // array belongs to this caller, so it is destroyed once its values are out.
    if (results) {
        outcome.results = boardtest::valuesOf(results);
        SafeArrayDestroy(results);
    }
    return outcome;
}

_variant_t dataArray(const Bytes& bytes, long lowerBound)
{
    std::vector<_variant_t> values;
    // An unsigned char makes a VT_UI1 variant. Three bytes with lowerBound 5 end up at indices 5
    // to 7.
    for (unsigned char byte : bytes)
        values.emplace_back(byte);
    return boardtest::arrayValue(boardtest::variantArray(values, lowerBound));
}

Bytes bytesOf(const _variant_t& value)
{
    Bytes bytes;
    // Another kind of value gives an empty result, the same as an array without elements. A
    // plainByteArray value falls in this group.
    if (V_VT(&value) != (VT_ARRAY | VT_VARIANT))
        return bytes;
    SAFEARRAY* array = V_ARRAY(&value);
    LONG lower = 0;
    // Starting with upper below lower means the loop makes no pass if the bounds can't be read.
    LONG upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
        // Declared inside the loop so that the copy made by SafeArrayGetElement is freed after
        // each pass.
        _variant_t element;
        SafeArrayGetElement(array, &i, &element);
        bytes.push_back(V_VT(&element) == VT_EMPTY ? 0 : kcl::detail::toByte(element));
    }
    return bytes;
}

long lowerBoundOf(const _variant_t& value)
{
    // -1 stands for a value that is no array. Unlike bytesOf, this accepts an array of any element
    // type.
    LONG lower = -1;
    if (V_VT(&value) & VT_ARRAY)
        SafeArrayGetLBound(V_ARRAY(&value), 1, &lower);
    return lower;
}

Bytes counting(size_t count, unsigned char first)
{
    Bytes bytes;
    // The cast wraps at 256: a count of 4 from 254 gives 254, 255, 0, 1.
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<unsigned char>(first + i));
    return bytes;
}

_variant_t plainByteArray(unsigned long count)
{
    _variant_t value;
    V_VT(&value) = VT_ARRAY | VT_UI1;
    // The variant owns the new array and destroys it with itself.
    V_ARRAY(&value) = SafeArrayCreateVector(VT_UI1, 0, count);
    return value;
}

IKV_ElectronicComponentFeaturePtr createCommand(const wchar_t* key)
{
    // Set on each call, before the key is used, so a test needn't do it first.
    CKavrel::setProgramCreationStrings(CKavrel::commandCreationStrings());
    return IKV_ElectronicComponentFeaturePtr(CKavrel::createByCreationString(_bstr_t(key)));
}

void FakeMemory::set(uint32_t at, const Bytes& values)
{
    // Takes the lock itself, so a caller must not hold it: std::mutex is not recursive.
    std::lock_guard<std::mutex> held(lock);
    for (size_t i = 0; i < values.size(); ++i)
        memory[at + static_cast<uint32_t>(i)] = values[i];
}

Bytes FakeMemory::get(uint32_t at, size_t count)
{
    std::lock_guard<std::mutex> held(lock);
    Bytes values;
    for (size_t i = 0; i < count; ++i) {
        // find rather than operator[], so that reading an unset address gives 0 without adding it
        // to the map.
        const auto found = memory.find(at + static_cast<uint32_t>(i));
        values.push_back(found == memory.end() ? 0 : found->second);
    }
    return values;
}

STDMETHODIMP FakeMemory::Read(IKV_Transaction*, long at, long count, SAFEARRAY** data)
{
    return CKavrel::comOperation(IID_IKV_MemoryAccessor, [&] {
        {
            // This block ends before get() is called, since get() takes the same mutex.
            std::lock_guard<std::mutex> held(lock);
            reads.push_back({at, count, {}});
            // The transfer is already logged here, so failed attempts count too. With timeOuts at
            // 2, two reads throw, the third succeeds, and `reads` holds three entries.
            if (timeOuts > 0) {
                --timeOuts;
                throw kcl::Exception(L"Current operation has failed due to time out.", CKavrel::kTimeOutCode);
            }
        }
        *data = bytesArray(get(static_cast<uint32_t>(at), static_cast<size_t>(count)));
    });
}

STDMETHODIMP FakeMemory::Write(IKV_Transaction*, long at, SAFEARRAY* data)
{
    return CKavrel::comOperation(IID_IKV_MemoryAccessor, [&] {
        std::vector<VARTYPE> types;
        // Unpacked before the lock is taken, as it touches only the caller's array.
        const Bytes values = bytesIn(data, &types);
        {
            std::lock_guard<std::mutex> held(lock);
            writes.push_back({at, static_cast<long>(values.size()), types});
            // A write that times out is logged but stores nothing, because set() comes after the
            // throw. The counter is shared with Read.
            if (timeOuts > 0) {
                --timeOuts;
                throw kcl::Exception(L"Current operation has failed due to time out.", CKavrel::kTimeOutCode);
            }
        }
        set(static_cast<uint32_t>(at), values);
    });
}

STDMETHODIMP FakeMemory::get_StartMemory(long* address)
{
    *address = start;
    return S_OK;
}

STDMETHODIMP FakeMemory::put_StartMemory(long address)
{
    start = address;
    return S_OK;
}

STDMETHODIMP FakeMemory::get_EndMemory(long* address)
{
    *address = end;
    return S_OK;
}

STDMETHODIMP FakeMemory::put_EndMemory(long address)
{
    end = address;
    return S_OK;
}

STDMETHODIMP FakeMemory::JoinTransaction(IKV_Transaction*)
{
    std::lock_guard<std::mutex> held(lock);
    ++joins;
    return S_OK;
}

// A read transaction of `count` bytes on the window; the caller holds the lock.
SAFEARRAY* WindowI2C::readWindow(long count)
{
    // begin(true) opens a read and begin(false) a write.
    window.begin(true);
    Bytes bytes;
    for (long i = 0; i < count; ++i)
        bytes.push_back(window.read());
    window.end();
    return bytesArray(bytes);
}

STDMETHODIMP WindowI2C::Read(IKV_Transaction*, long count, SAFEARRAY** data)
{
    std::lock_guard<std::mutex> held(lock);
    calls.push_back("read " + std::to_string(count));
    *data = readWindow(count);
    return S_OK;
}

STDMETHODIMP WindowI2C::Write(IKV_Transaction*, SAFEARRAY* data)
{
    std::lock_guard<std::mutex> held(lock);
    calls.push_back("write");
    std::vector<VARTYPE> types;
    const Bytes bytes = bytesIn(data, &types);
    // One entry for each Write, even an empty one; WriteThenRead adds none.
    writeTypes.push_back(types);
    window.begin(false);
    for (unsigned char byte : bytes)
        window.write(byte);
    window.end();
    return S_OK;
}

STDMETHODIMP WindowI2C::WriteThenRead(IKV_Transaction*, SAFEARRAY* data, long count, SAFEARRAY** read)
{
    std::lock_guard<std::mutex> held(lock);
    calls.push_back("writeThenRead " + std::to_string(count));
    // No end() separates the two phases: begin(true) in readWindow follows the written bytes
    // directly, like a repeated start on an I2C bus.
    window.begin(false);
    for (unsigned char byte : bytesIn(data))
        window.write(byte);
    *read = readWindow(count);
    return S_OK;
}

STDMETHODIMP WindowI2C::SetAddress(IKV_Transaction*, long value)
{
    std::lock_guard<std::mutex> held(lock);
    calls.push_back("address " + std::to_string(value));
    // Only kept for Address() and the call log; the window is not told, so transfers don't depend
    // on it.
    address = value;
    return S_OK;
}

STDMETHODIMP WindowI2C::SetFrequency(IKV_Transaction*, long value)
{
    std::lock_guard<std::mutex> held(lock);
    calls.push_back("frequency " + std::to_string(value));
    frequency = value;
    return S_OK;
}

STDMETHODIMP WindowI2C::Address(long* value)
{
    *value = address;
    return S_OK;
}

STDMETHODIMP WindowI2C::Frequency(long* value)
{
    *value = frequency;
    return S_OK;
}

STDMETHODIMP WindowI2C::JoinTransaction(IKV_Transaction*)
{
    return S_OK;
}

STDMETHODIMP RecordingTransaction::IsSameTransaction(IUnknown* other, VARIANT_BOOL* same)
{
    // COM identity is decided by comparing IUnknown pointers; other interface pointers of one
    // object may differ.
    IUnknownPtr self(static_cast<IKV_Transaction*>(this));
    IUnknownPtr given(other);
    if (self == given) {
        *same = VARIANT_TRUE;
        return S_OK;
    }
    // A pointer to the wrapped transaction also counts as the same one, so both the wrapper and
    // `inner` are recognised.
    return inner->IsSameTransaction(other, same);
}

STDMETHODIMP RecordingTransaction::put_Progress(double value)
{
    {
        // Held only for the push, so the inner transaction is not called under this lock. The
        // value is recorded even if the inner call then fails.
        std::lock_guard<std::mutex> held(m_lock);
        m_progress.push_back(value);
    }
    return inner->put_Progress(value);
}

STDMETHODIMP RecordingTransaction::put_Name(BSTR name)
{
    {
        std::lock_guard<std::mutex> held(m_lock);
        // A null BSTR is a valid empty string, but std::wstring can't be built from a null
        // pointer.
        m_names.emplace_back(name ? name : L"");
    }
    return inner->put_Name(name);
}

std::vector<double> RecordingTransaction::progress()
{
    // The copy is made under the lock, so a test can look at it while a command still reports
    // progress.
    std::lock_guard<std::mutex> held(m_lock);
    return m_progress;
}

std::vector<std::wstring> RecordingTransaction::names()
{
    std::lock_guard<std::mutex> held(m_lock);
    return m_names;
}

ATL::CComPtr<RecordingTransaction> recording(IKV_Transaction* inner)
{
    ATL::CComObject<RecordingTransaction>* created = nullptr;
    ATL::CComObject<RecordingTransaction>::CreateInstance(&created);
    // CreateInstance leaves the reference count at zero; this CComPtr takes the first reference.
    ATL::CComPtr<RecordingTransaction> held(created);
    held->inner = inner;
    return held;
}

} // namespace memorytest

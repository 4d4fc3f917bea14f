/*
 * Wraps SAFEARRAYs of VARIANTs in holders that keep them locked while their elements are in use,
 * and raises failed HRESULTs as COM exceptions. Arguments and DataView borrow the caller's array
 * and only unlock it; Reply and NewData own theirs and destroy it, unless NewData releases it
 * first. Request collects elements and copies them into a new array through NewData. Read data
 * ends in deliverRead, which owns it from the call on. The transaction helpers refuse a null
 * transaction before using it.
 */
#include "MemoryData.h"

#include <kcl/Exception.h>

#include <memory>

namespace CKavrel::memory {
namespace {

void check(HRESULT hr)
{
    if (FAILED(hr))
        _com_issue_error(hr);
}

// Locks a one-dimensional VARIANT array and reads its bounds; E_INVALIDARG for anything else.
SAFEARRAY* lockVariants(SAFEARRAY* array, long& lower, long& count)
{
    // The element type has to be VT_VARIANT because elementAt indexes the raw data as VARIANTs.
    VARTYPE type = VT_EMPTY;
    if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_VARIANT)
        _com_issue_error(E_INVALIDARG);
    long upper = -1;
    check(SafeArrayGetLBound(array, 1, &lower));
    check(SafeArrayGetUBound(array, 1, &upper));
    // Locked last, so a failed bounds query leaves no lock behind. The lock keeps pvData valid
    // until the holder's destructor.
    check(SafeArrayLock(array));
    // Bounds 16 to 19 give 4; an empty array has its upper bound one below the lower and gives 0.
    count = upper - lower + 1;
    return array;
}

const VARIANT& elementAt(SAFEARRAY* array, long count, long index)
{
    // The index counts from the first element, whatever the array's lower bound is.
    if (index < 0 || index >= count)
        _com_issue_error(E_INVALIDARG);
    return static_cast<const VARIANT*>(array->pvData)[index];
}

std::uint8_t lowByteOf(const VARIANT& value)
{
    if (V_VT(&value) == VT_EMPTY)
        return 0;
    if (V_VT(&value) == VT_UI1)
        return V_UI1(&value);
    if (V_VT(&value) == VT_I1)
        return static_cast<std::uint8_t>(V_I1(&value));
    // Going through VT_I8 lets wide and negative values be cut instead of refused: 0x1234 gives
    // 0x34, -1 gives 0xFF.
    const _variant_t wide = converted(value, VT_I8);
    return static_cast<std::uint8_t>(V_I8(&wide) & 0xFF);
}

SAFEARRAY* newVector(unsigned long count, long lowerBound)
{
    // SafeArrayCreate zeroes the elements, and a zeroed VARIANT is VT_EMPTY.
    SAFEARRAYBOUND bound{count, lowerBound};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
    if (!array)
        _com_issue_error(E_OUTOFMEMORY);
    return array;
}

} // namespace

_variant_t converted(const VARIANT& value, VARTYPE type)
{
    _variant_t copy;
    check(VariantChangeType(&copy, const_cast<VARIANT*>(&value), 0, type));
    return copy;
}

std::uint8_t convertedByte(const VARIANT& value)
{
    // Unlike lowByteOf, this fails on 256 or -1 instead of keeping the low byte.
    const _variant_t byte = converted(value, VT_UI1);
    return V_UI1(&byte);
}

bool isVariantArray(const VARIANT& value)
{
    // The type must match exactly, so an array passed with VT_BYREF is refused, as is a null array
    // pointer.
    return V_VT(&value) == (VT_ARRAY | VT_VARIANT) && V_ARRAY(&value) && SafeArrayGetDim(V_ARRAY(&value)) == 1;
}

Arguments::Arguments(SAFEARRAY* arguments)
{
    long lower = 0;
    m_array = lockVariants(arguments, lower, m_count);
}

Arguments::~Arguments()
{
    // Only the lock is given back; the array stays the caller's.
    SafeArrayUnlock(m_array);
}

const VARIANT& Arguments::at(long index) const
{
    return elementAt(m_array, m_count, index);
}

long Arguments::signed32(long index) const
{
    const _variant_t value = converted(at(index), VT_I4);
    return V_I4(&value);
}

unsigned long Arguments::unsigned32(long index) const
{
    const _variant_t value = converted(at(index), VT_UI4);
    return V_UI4(&value);
}

unsigned short Arguments::unsigned16(long index) const
{
    const _variant_t value = converted(at(index), VT_UI2);
    return V_UI2(&value);
}

unsigned char Arguments::byte(long index) const
{
    const _variant_t value = converted(at(index), VT_UI1);
    return V_UI1(&value);
}

_bstr_t Arguments::text(long index) const
{
    const VARIANT& value = at(index);
    if (V_VT(&value) == VT_BSTR)
        return _bstr_t(V_BSTR(&value));
    return _bstr_t(converted(value, VT_BSTR));
}

DataView::DataView(const VARIANT& value) : DataView(V_ARRAY(&value)) {}

DataView::DataView(SAFEARRAY* array)
{
    m_array = lockVariants(array, m_lower, m_count);
}

DataView::~DataView()
{
    SafeArrayUnlock(m_array);
}

const VARIANT& DataView::at(long index) const
{
    return elementAt(m_array, m_count, index);
}

std::uint8_t DataView::lowByte(long index) const
{
    return lowByteOf(at(index));
}

NewData::NewData(unsigned long count, long lowerBound) : m_array(newVector(count, lowerBound))
{
    // m_elements is valid only while this access lock is held, that is until release() or the
    // destructor.
    check(SafeArrayAccessData(m_array, reinterpret_cast<void**>(&m_elements)));
}

NewData::~NewData()
{
    if (!m_array)
        return;
    // The lock has to go first: SafeArrayDestroy refuses a locked array.
    SafeArrayUnaccessData(m_array);
    SafeArrayDestroy(m_array);
}

VARIANT& NewData::at(unsigned long index)
{
    // The index is not checked; callers keep it below the count and do not call this after
    // release().
    return m_elements[index];
}

void NewData::setByte(unsigned long index, std::uint8_t value)
{
    VARIANT& element = at(index);
    // Frees whatever the element held before its type is overwritten.
    VariantClear(&element);
    V_VT(&element) = VT_UI1;
    V_UI1(&element) = value;
}

SAFEARRAY* NewData::release()
{
    // Unlocked before the hand-over so that the new owner can destroy the array; the null pointer
    // then makes the destructor do nothing.
    SafeArrayUnaccessData(m_array);
    SAFEARRAY* array = m_array;
    m_array = nullptr;
    return array;
}

SAFEARRAY* resultsHolding(SAFEARRAY* data)
{
    SAFEARRAY* results = nullptr;
    try {
        results = newVector(1, 0);
    } catch (...) {
        // `data` is already owned here, so it must be freed when there is no results array to hold
        // it.
        SafeArrayDestroy(data);
        throw;
    }
    VARIANT* element = nullptr;
    SafeArrayAccessData(results, reinterpret_cast<void**>(&element));
    V_VT(element) = VT_ARRAY | VT_VARIANT;
    // The pointer is stored without a copy; destroying the results now destroys the data too.
    V_ARRAY(element) = data;
    SafeArrayUnaccessData(results);
    return results;
}

void deliverRead(SAFEARRAY* data, const _bstr_t& fileName, bool toFile, SAFEARRAY** results)
{
    if (!toFile) {
        *results = resultsHolding(data);
        return;
    }
    // Keeps the array alive until the save is done and frees it on success and on every exception.
    const OwnedArray held(data);
    IKV_BufferPtr buffer;
    check(buffer.CreateInstance(L"CKavrelHelper7.BufferAccessor"));
    const HRESULT stored = buffer->put_Data(data);
    if (FAILED(stored))
        _com_issue_errorex(stored, buffer, IID_IKV_Buffer);
    const HRESULT saved = buffer->Save(fileName);
    if (FAILED(saved))
        _com_issue_errorex(saved, buffer, IID_IKV_Buffer);
    *results = noResults();
}

Request::Request(std::uint8_t command, VARTYPE type) : m_command(command)
{
    typed(type, command);
}

Request& Request::byte(std::uint8_t value)
{
    m_elements.emplace_back(static_cast<unsigned char>(value));
    return *this;
}

Request& Request::bigEndian(std::uint32_t value, int count)
{
    // With count 2 the shifts are 8 and 0, so 0x1234 gives 0x12, then 0x34.
    for (int shift = 8 * (count - 1); shift >= 0; shift -= 8)
        byte(static_cast<std::uint8_t>(value >> shift));
    return *this;
}

Request& Request::typed(VARTYPE type, std::uint8_t value)
{
    _variant_t element;
    V_VT(&element) = type;
    // The byte 0xFF becomes -1 as VT_I1 but 255 as VT_I4; types without a case of their own fall
    // back to VT_UI1.
    switch (type) {
    case VT_I1:
        V_I1(&element) = static_cast<char>(value);
        break;
    case VT_I4:
        V_I4(&element) = value;
        break;
    default:
        V_VT(&element) = VT_UI1;
        V_UI1(&element) = value;
        break;
    }
    m_elements.push_back(element);
    return *this;
}

Request& Request::element(const VARIANT& value)
{
    m_elements.emplace_back(value);
    return *this;
}

SAFEARRAY* Request::make() const
{
    // Each call makes a fresh deep copy, so a request can be sent again; if a copy fails, NewData
    // frees the partial array.
    NewData array(static_cast<unsigned long>(m_elements.size()), 0);
    for (size_t i = 0; i < m_elements.size(); ++i)
        check(VariantCopy(&array.at(static_cast<unsigned long>(i)), const_cast<_variant_t*>(&m_elements[i])));
    return array.release();
}

Reply::Reply(SAFEARRAY* reply)
{
    long lower = 0;
    m_array = lockVariants(reply, lower, m_count);
}

Reply::~Reply()
{
    // Unlike Arguments, a Reply owns its array, so it is unlocked and then destroyed.
    SafeArrayUnlock(m_array);
    SafeArrayDestroy(m_array);
}

const VARIANT& Reply::at(long index) const
{
    return elementAt(m_array, m_count, index);
}

std::uint8_t Reply::lowByte(long index) const
{
    return lowByteOf(at(index));
}

void requireTransaction(IKV_Transaction* transaction)
{
    if (!transaction)
        throw kcl::Exception::invalidParameter();
}

void setProgress(IKV_Transaction* transaction, double progress)
{
    requireTransaction(transaction);
    const HRESULT hr = transaction->put_Progress(progress);
    if (FAILED(hr))
        _com_issue_errorex(hr, transaction, IID_IKV_Transaction);
}

void setName(IKV_Transaction* transaction, const wchar_t* name)
{
    requireTransaction(transaction);
    const HRESULT hr = transaction->put_Name(_bstr_t(name));
    if (FAILED(hr))
        _com_issue_errorex(hr, transaction, IID_IKV_Transaction);
}

void nameIfUnnamed(IKV_Transaction* transaction, const wchar_t* name)
{
    requireTransaction(transaction);
    BSTR current = nullptr;
    const HRESULT hr = transaction->get_Name(&current);
    if (FAILED(hr))
        _com_issue_errorex(hr, transaction, IID_IKV_Transaction);
    // `false` attaches the BSTR without copying it, so `held` frees it. A null name has length 0
    // and counts as unnamed.
    const _bstr_t held(current, false);
    if (held.length() == 0)
        setName(transaction, name);
}

} // namespace CKavrel::memory

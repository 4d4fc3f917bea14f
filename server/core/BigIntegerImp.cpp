/*
 * Gives scripts a fixed-width number whose arithmetic and text conversion lie in hexbigint, while
 * the code here converts and checks the COM arguments. Every operation runs in guarded, under the
 * object's lock. Create has to come first, since the other operations go through number(), which
 * throws while m_number is empty. Changes are worked out on a separate value and then stored by
 * replace, so an operation that fails before that leaves the old number as it was.
 */
#include "BigIntegerImp.h"

#include "ComOperation.h"
#include "ServerErrors.h"

#include <comdef.h>

#include <cwchar>
#include <exception>

namespace CKavrel {
namespace {

// A lone 0 is too short for the prefix and counts as decimal; 0x with no digits after it still
// counts as hexadecimal.
bool isHexText(BSTR text)
{
    return text && SysStringLen(text) > 1 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
}

bool isSmallInteger(VARTYPE type)
{
    return type == VT_I2 || type == VT_I4 || type == VT_I1;
}

// Only for the types that isSmallInteger accepts, as the default branch reads lVal whatever the
// type is. A VT_I2 of -2 becomes the 32-bit -2.
std::int32_t smallIntegerOf(const VARIANT& value)
{
    switch (value.vt) {
    case VT_I2:
        return value.iVal;
    case VT_I1:
        return value.cVal;
    default:
        return value.lVal;
    }
}

// The number class reads 8-bit text in the system code page; a null text stays null.
class NarrowText {
public:
    explicit NarrowText(BSTR text) : m_text(text, true) {}
    // The pointer belongs to m_text and is good only while this object lives; a temporary lasts
    // until the end of the full expression that uses it.
    const char* get() const { return static_cast<const char*>(m_text); }

private:
    _bstr_t m_text;
};

std::uint8_t byteOf(const VARIANT& element)
{
    _variant_t byte;
    // A value outside 0 to 255 fails here instead of being cut: 255 passes, 256 and -1 give an
    // overflow error.
    const HRESULT hr = VariantChangeType(&byte, const_cast<VARIANT*>(&element), 0, VT_UI1);
    if (FAILED(hr))
        _com_issue_error(hr);
    return byte.bVal;
}

hexbigint::Bytes bytesOf(SAFEARRAY* array)
{
    VARTYPE type = VT_EMPTY;
    LONG lower = 0;
    LONG upper = -1;
    HRESULT hr = SafeArrayGetVartype(array, &type);
    if (SUCCEEDED(hr))
        hr = SafeArrayGetLBound(array, 1, &lower);
    if (SUCCEEDED(hr))
        hr = SafeArrayGetUBound(array, 1, &upper);
    if (FAILED(hr))
        _com_issue_error(hr);
    // Worked out in 64 bits, because the bounds can lie further apart than a LONG can count.
    // Bounds 0 and 3 give 4, and an empty array, its upper bound one below the lower, gives 0.
    const long long count = static_cast<long long>(upper) - lower + 1;
    if ((type != VT_VARIANT && type != VT_UI1) || count > static_cast<long long>(hexbigint::kMaxWidth))
        throw kcl::Exception::invalidParameter();
    hexbigint::Bytes bytes;
    for (LONG index = lower; index <= upper; ++index) {
        if (type == VT_UI1) {
            std::uint8_t byte = 0;
            if (FAILED(hr = SafeArrayGetElement(array, &index, &byte)))
                _com_issue_error(hr);
            bytes.push_back(byte);
        } else {
            _variant_t element;
            if (FAILED(hr = SafeArrayGetElement(array, &index, &element)))
                _com_issue_error(hr);
            bytes.push_back(byteOf(element));
        }
    }
    return bytes;
}

class SafeArrayHolder {
public:
    explicit SafeArrayHolder(SAFEARRAY* array) noexcept : m_array(array) {}
    ~SafeArrayHolder()
    {
        if (m_array)
            SafeArrayDestroy(m_array);
    }
    SafeArrayHolder(const SafeArrayHolder&) = delete;
    SafeArrayHolder& operator=(const SafeArrayHolder&) = delete;
    SAFEARRAY* get() const noexcept { return m_array; }
    SAFEARRAY* release() noexcept { return std::exchange(m_array, nullptr); }

private:
    SAFEARRAY* m_array;
};

// Each byte goes out as a VT_I4 inside a VARIANT element, a form that bytesOf reads back. The
// holder destroys the array when an element fails; release gives it to the caller on success.
SAFEARRAY* arrayOf(const hexbigint::Bytes& bytes)
{
    SafeArrayHolder array(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(bytes.size())));
    if (!array.get())
        _com_issue_error(E_OUTOFMEMORY);
    for (LONG index = 0; index < static_cast<LONG>(bytes.size()); ++index) {
        _variant_t element(static_cast<long>(bytes[index]));
        const HRESULT hr = SafeArrayPutElement(array.get(), &index, &element);
        if (FAILED(hr))
            _com_issue_error(hr);
    }
    return array.release();
}

} // namespace

template <class Operation>
HRESULT BigIntegerImp::guarded(Operation&& operation) noexcept
{
    return comOperation(IID_IKV_BigInteger, [&] {
        ObjectLock lock(this);
        operation();
    });
}

const hexbigint& BigIntegerImp::number() const
{
    if (!m_number)
        throw EBigInteger(errors::bigIntegerNotInitialized);
    return *m_number;
}

void BigIntegerImp::replace(hexbigint number)
{
    m_number = std::make_shared<hexbigint>(std::move(number));
}

hexbigint BigIntegerImp::fromText(BSTR text) const
{
    // The new number is asked for at the current width, and without a number this throws before
    // the text is looked at. A 0x prefix is passed on to fromHex, not cut off here.
    const size_t width = number().width();
    const NarrowText narrow(text);
    return isHexText(text) ? hexbigint::fromHex(narrow.get(), width) : hexbigint::fromDecimal(narrow.get(), width);
}

hexbigint BigIntegerImp::operand(const VARIANT& other) const
{
    if (isSmallInteger(other.vt)) {
        hexbigint value(4);
        value.assignLong(smallIntegerOf(other));
        return value;
    }
    if (other.vt == VT_BSTR)
        return fromText(other.bstrVal);
    if (other.vt == VT_DISPATCH || other.vt == VT_UNKNOWN) {
        IUnknown* object = other.vt == VT_DISPATCH ? other.pdispVal : other.punkVal;
        IKV_BigIntegerPtr big;
        if (!object || FAILED(object->QueryInterface(IID_IKV_BigInteger, reinterpret_cast<void**>(&big))))
            _com_issue_error(E_POINTER);
        SAFEARRAY* raw = nullptr;
        const HRESULT hr = big->ToBytes(&raw);
        // Held before the result is checked, so that an array handed out along with a failure is
        // destroyed too. Going through ToBytes lets any object with the IKV_BigInteger interface
        // serve as the operand.
        SafeArrayHolder bytes(raw);
        if (FAILED(hr))
            _com_issue_errorex(hr, big, IID_IKV_BigInteger);
        return hexbigint(bytesOf(bytes.get()));
    }
    throw kcl::Exception::invalidParameter();
}

STDMETHODIMP BigIntegerImp::get_BitSize(LONG* bitSize)
{
    return guarded([&] {
        requireArgument(bitSize);
        *bitSize = static_cast<LONG>(number().width() * 8);
    });
}

STDMETHODIMP BigIntegerImp::Create(LONG bitSize)
{
    return guarded([&] {
        if (bitSize < 0 || bitSize > static_cast<LONG>(hexbigint::kMaxWidth * 8))
            throw kcl::Exception::invalidParameter();
        // Rounds up to whole bytes: 12 bits give 12 / 8 + 1 = 2 bytes, and get_BitSize then
        // reports 16.
        replace(hexbigint(static_cast<size_t>(bitSize / 8 + (bitSize % 8 != 0 ? 1 : 0))));
    });
}

STDMETHODIMP BigIntegerImp::GetBit(LONG index, LONG* value)
{
    return guarded([&] {
        requireArgument(value);
        // Fetched outside the try, so a missing number keeps its own error and only a failure of
        // bit() turns into an invalid parameter.
        const hexbigint& current = number();
        try {
            *value = current.bit(index);
        } catch (const std::exception&) {
            throw kcl::Exception::invalidParameter();
        }
    });
}

STDMETHODIMP BigIntegerImp::SetBit(LONG index, LONG value)
{
    return guarded([&] {
        if (value > 1)
            throw kcl::Exception::invalidParameter();
        hexbigint changed = number();
        try {
            changed.setBit(index, value);
        } catch (const std::exception&) {
            throw kcl::Exception::invalidParameter();
        }
        replace(std::move(changed));
    });
}

STDMETHODIMP BigIntegerImp::Assign(VARIANT value)
{
    return guarded([&] {
        // Called for its check alone: even an array, which is taken without regard to the current
        // width, needs a number created before it.
        number();
        if (value.vt == VT_BSTR)
            replace(fromText(value.bstrVal));
        else if ((value.vt & VT_ARRAY) && !(value.vt & VT_BYREF) && value.parray)
            replace(hexbigint(bytesOf(value.parray)));
        else if (isSmallInteger(value.vt)) {
            hexbigint changed = number();
            changed.assignLong(smallIntegerOf(value));
            replace(std::move(changed));
        } else {
            throw kcl::Exception::invalidParameter();
        }
    });
}

STDMETHODIMP BigIntegerImp::FromString(BSTR text)
{
    return guarded([&] { replace(fromText(text)); });
}

// A toULong result above 2147483647 comes back negative: 4294967295 gives -1.
STDMETHODIMP BigIntegerImp::ToLong(LONG* value)
{
    return guarded([&] {
        requireArgument(value);
        *value = static_cast<LONG>(number().toULong());
    });
}

STDMETHODIMP BigIntegerImp::FromLong(LONG value)
{
    return guarded([&] {
        hexbigint changed = number();
        changed.assignLong(value);
        replace(std::move(changed));
    });
}

STDMETHODIMP BigIntegerImp::ToHexString(BSTR* text)
{
    return guarded([&] {
        requireArgument(text);
        *text = _bstr_t(number().toHex().c_str()).Detach();
    });
}

// Takes the text as hexadecimal whatever it starts with, where FromString needs the prefix: 10 is
// sixteen here and ten there.
STDMETHODIMP BigIntegerImp::FromHexString(BSTR text)
{
    return guarded([&] { replace(hexbigint::fromHex(NarrowText(text).get(), number().width())); });
}

STDMETHODIMP BigIntegerImp::ToDecimalString(BSTR* text)
{
    return guarded([&] {
        requireArgument(text);
        *text = _bstr_t(number().toDecimal().c_str()).Detach();
    });
}

STDMETHODIMP BigIntegerImp::FromDecimalString(BSTR text)
{
    return guarded([&] { replace(hexbigint::fromDecimal(NarrowText(text).get(), number().width())); });
}

STDMETHODIMP BigIntegerImp::ToBytes(SAFEARRAY** bytes)
{
    return guarded([&] {
        requireArgument(bytes);
        *bytes = arrayOf(number().bytes());
    });
}

STDMETHODIMP BigIntegerImp::FromBytes(SAFEARRAY* bytes)
{
    return guarded([&] {
        requireArgument(bytes);
        number();
        replace(hexbigint(bytesOf(bytes)));
    });
}

STDMETHODIMP BigIntegerImp::Add(VARIANT other)
{
    return guarded([&] {
        hexbigint sum = number();
        // When the operand is this very object, its bytes are still those of the unchanged number,
        // because sum is a separate copy.
        sum.add(operand(other));
        replace(std::move(sum));
    });
}

STDMETHODIMP BigIntegerImp::Subtract(VARIANT other)
{
    return guarded([&] {
        hexbigint difference = number();
        difference.subtract(operand(other));
        replace(std::move(difference));
    });
}

} // namespace CKavrel

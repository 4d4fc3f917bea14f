/*
 * Reads a command's input descriptions into Descriptor records, unpacks the caller's array and
 * walks both lists in step to build a new array of converted values. convert checks the
 * descriptions and the argument count first; convertScalar then picks a conversion by descriptor
 * type, while convertArray may use up several values or load a file for one parameter.
 * EParameterConvertor marks a value that does not fit its description, and convertArray relies on
 * it to try another reading or to end a list. Values travel as _variant_t, which owns its
 * contents, until the finished array is handed to the caller.
 */
#include "ParameterConvertorImp.h"

#include "AnsiText.h"

#include "BufferAccessorImp.h"
#include "HelperErrors.h"
#include "HelperExceptions.h"
#include "ImageFiles.h"
#include "NumberTexts.h"

#include "CKavrel7Pointers.h"

#include <KavrelUtil/ObjectModel.h>

#include <cmath>
#include <cwctype>
#include <vector>

namespace CKavrel {
namespace {

using Values = std::vector<_variant_t>;

// The type codes that convertScalar accepts; both object codes are handled alike.
enum DescriptorType : long { integerType = 1, realType = 2, stringType = 3, objectType = 4, otherObjectType = 5,
                             anyType = 6 };

// What the convertor reads of one IKV_ValueDescription.
struct Descriptor {
    std::wstring name;
    // Kept as the raw long, so that convertScalar can reject a code outside DescriptorType.
    long type = 0;
    // Both limits are inclusive and apply to integer and real parameters only.
    double minimum = 0.0;
    double maximum = 0.0;
    bool isArray = false;
    // Lets VT_EMPTY through unconverted, and lets a buffer or file hold no data.
    bool allowEmpty = false;
    // Optional parameters must form the tail of the list; checkDescriptors enforces this.
    bool isOptional = false;
    // Only the last parameter may have this; it then takes the remaining values.
    bool isRepeatable = false;
};

bool flag(VARIANT_BOOL value)
{
    return value != VARIANT_FALSE;
}

Descriptor readDescriptor(IKV_ValueDescription* description)
{
    Descriptor read;
    BSTR name = nullptr;
    checkCall(description->get_Name(&name), description, IID_IKV_ValueDescription);
    read.name = name ? std::wstring(name, SysStringLen(name)) : std::wstring();
    SysFreeString(name);
    checkCall(description->get_Type(&read.type), description, IID_IKV_ValueDescription);
    checkCall(description->get_MinValue(&read.minimum), description, IID_IKV_ValueDescription);
    checkCall(description->get_MaxValue(&read.maximum), description, IID_IKV_ValueDescription);
    VARIANT_BOOL value = VARIANT_FALSE;
    checkCall(description->get_IsArray(&value), description, IID_IKV_ValueDescription);
    read.isArray = flag(value);
    checkCall(description->get_AllowEmpty(&value), description, IID_IKV_ValueDescription);
    read.allowEmpty = flag(value);
    checkCall(description->get_IsOptional(&value), description, IID_IKV_ValueDescription);
    read.isOptional = flag(value);
    checkCall(description->get_IsRepeatable(&value), description, IID_IKV_ValueDescription);
    read.isRepeatable = flag(value);
    return read;
}

// The elements of a caller's array read by index from 0; an index outside it is E_INVALIDARG.
Values elementsOf(SAFEARRAY* array)
{
    if (!array)
        throw kcl::Exception(L"Invalid pointer.", E_POINTER);
    long lower = 0;
    long upper = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
        throw kcl::Exception::invalidParameter();
    VARTYPE type = VT_EMPTY;
    // Only arrays of VARIANT are accepted, because the elements are read into a _variant_t below.
    if (FAILED(SafeArrayGetVartype(array, &type)) || type != VT_VARIANT)
        throw kcl::Exception::invalidParameter();
    Values values;
    for (long index = 0; index <= upper - lower; ++index) {
        // Indexes run from 0, so a non-empty array with another lower bound fails: bounds 1 to 3
        // stop at index 0, bounds -1 to 1 at index 2.
        if (index < lower || index > upper)
            throw kcl::Exception::invalidParameter();
        _variant_t value;
        const HRESULT hr = SafeArrayGetElement(array, &index, &value);
        if (FAILED(hr))
            throw kcl::Exception::invalidParameter();
        values.push_back(std::move(value));
    }
    return values;
}

// Dispatch and IUnknown elements are used directly; other types are converted first, and VT_EMPTY
// leaves the pointer null, which ends in the E_POINTER error.
IKV_ValueDescriptionPtr descriptionOf(const _variant_t& element)
{
    IUnknown* object = nullptr;
    _variant_t converted;
    if (V_VT(&element) == VT_DISPATCH || V_VT(&element) == VT_UNKNOWN) {
        object = V_UNKNOWN(&element);
    } else if (V_VT(&element) != VT_EMPTY) {
        const HRESULT hr = VariantChangeType(&converted, const_cast<_variant_t*>(&element), 0, VT_UNKNOWN);
        if (FAILED(hr))
            throw kcl::Exception(_bstr_t(systemText(hr).c_str()), hr);
        object = V_UNKNOWN(&converted);
    }
    IKV_ValueDescriptionPtr description;
    if (!object || FAILED(object->QueryInterface(IID_IKV_ValueDescription, reinterpret_cast<void**>(&description))) ||
        !description)
        throw kcl::Exception(L"Invalid pointer.", E_POINTER);
    return description;
}

std::vector<Descriptor> descriptorsOf(IKV_Command* command)
{
    SAFEARRAY* list = nullptr;
    checkCall(command->GetInputDescriptions(&list), command, IID_IKV_Command);
    // Owns the list from here on, so it is destroyed even when an element is refused.
    const std::unique_ptr<SAFEARRAY, decltype(&SafeArrayDestroy)> owned(list, &SafeArrayDestroy);
    std::vector<Descriptor> descriptors;
    for (const _variant_t& element : elementsOf(list))
        descriptors.push_back(readDescriptor(descriptionOf(element)));
    return descriptors;
}

// The text of a number in the code page; none when a character has no place there: a
// look-alike ("\xFF11" for "1") is no digit, and best fit would make it one.
std::optional<std::string> numberText(BSTR text)
{
    std::string converted;
    // A null BSTR becomes an empty text, not the refusal that nullopt stands for.
    if (text && !ansiTextExact(std::wstring(text, SysStringLen(text)), converted))
        return std::nullopt;
    return converted;
}

bool namesAFile(const std::wstring& name)
{
    std::wstring upper = name;
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(c));
    // Matches anywhere in the name and in either case, so a parameter such as "LogFileName" gets
    // path handling in toText.
    return upper.find(L"FILENAME") != std::wstring::npos;
}

_variant_t textValue(const std::wstring& text)
{
    return _variant_t(_bstr_t(text.c_str()));
}

std::wstring textOf(const _variant_t& value)
{
    _variant_t converted;
    const HRESULT hr = VariantChangeType(&converted, const_cast<_variant_t*>(&value), 0, VT_BSTR);
    if (FAILED(hr))
        throw kcl::Exception(_bstr_t(systemText(hr).c_str()), hr);
    return V_BSTR(&converted) ? std::wstring(V_BSTR(&converted), SysStringLen(V_BSTR(&converted))) : std::wstring();
}

// The absolute form of a file name against the current folder, at most MAX_PATH characters.
std::wstring absolutePath(const std::wstring& name, const Descriptor& descriptor)
{
    wchar_t full[MAX_PATH] = {};
    const DWORD length = name.empty() ? 0 : GetFullPathNameW(name.c_str(), MAX_PATH, full, nullptr);
    // GetFullPathNameW returns 0 on failure and the needed size, terminator included, when the
    // buffer is too small; success gives a length below MAX_PATH. Whether the file exists is not
    // tested.
    if (length == 0 || length >= MAX_PATH)
        throw EParameterConvertor(EParameterConvertor::invalidValue, L"Parameter '%s' is not a valid file name.",
                                  descriptor.name.c_str());
    return std::wstring(full, length);
}

bool inRange(double value, const Descriptor& descriptor)
{
    // NaN fails both comparisons, so it counts as out of range.
    return descriptor.minimum <= value && value <= descriptor.maximum;
}

_variant_t unsigned32(std::uint32_t value)
{
    _variant_t result;
    // Sets the tag by hand, so that integers reach the command as VT_UI4 whatever type they came
    // in.
    V_VT(&result) = VT_UI4;
    V_UI4(&result) = value;
    return result;
}

// toInteger passes false, which refuses VT_I8 and VT_UI8; toReal passes true and takes them as
// doubles.
bool isPlainNumber(VARTYPE type, bool withWideIntegers)
{
    switch (type) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_R4:
    case VT_R8:
        return true;
    case VT_I8:
    case VT_UI8:
        return withWideIntegers;
    default:
        return false;
    }
}

double realOf(const _variant_t& value)
{
    _variant_t converted;
    const HRESULT hr = VariantChangeType(&converted, const_cast<_variant_t*>(&value), 0, VT_R8);
    if (FAILED(hr))
        throw kcl::Exception(_bstr_t(systemText(hr).c_str()), hr);
    return V_R8(&converted);
}

_variant_t toInteger(const _variant_t& value, const Descriptor& descriptor)
{
    if (isPlainNumber(V_VT(&value), false)) {
        const double x = realOf(value);
        // The descriptor's range is tested on the untruncated value: with a maximum of 3, the
        // value 3.9 is refused although it would truncate to 3.
        const double truncated = std::trunc(x);
        // A value that no 32-bit pattern holds would be cut to some other number.
        if (!inRange(x, descriptor) || truncated < -2147483648.0 || truncated > 4294967295.0)
            throw EParameterConvertor(EParameterConvertor::invalidRange, L"Integer value not in specified range.");
        // Going through int64_t lets negative values wrap to their two's complement pattern: -1
        // becomes 0xFFFFFFFF. A direct cast of a negative double to an unsigned type would be
        // undefined.
        return unsigned32(static_cast<std::uint32_t>(static_cast<std::int64_t>(truncated)));
    }
    if (V_VT(&value) == VT_BSTR) {
        const std::optional<std::string> text = numberText(V_BSTR(&value));
        const std::optional<std::uint64_t> number = text ? integerOfText(*text) : std::nullopt;
        if (!number)
            throw EParameterConvertor(EParameterConvertor::invalidValue, L"");
        // The 64-bit number is compared before the cast, so "4294967296" is refused instead of
        // turning into 0.
        if (*number > 0xFFFFFFFFull || !inRange(static_cast<double>(*number), descriptor))
            throw EParameterConvertor(EParameterConvertor::invalidRange, L"Integer value not in specified range.");
        return unsigned32(static_cast<std::uint32_t>(*number));
    }
    throw EParameterConvertor(EParameterConvertor::conversionNotSupported, L"Cannot convert to integer.");
}

_variant_t toReal(const _variant_t& value, const Descriptor& descriptor)
{
    double x = 0.0;
    if (isPlainNumber(V_VT(&value), true)) {
        x = realOf(value);
    } else if (V_VT(&value) == VT_BSTR) {
        const std::optional<std::string> text = numberText(V_BSTR(&value));
        const std::optional<double> number = text ? realOfText(*text) : std::nullopt;
        if (!number)
            throw EParameterConvertor(EParameterConvertor::invalidValue, L"");
        x = *number;
    } else {
        throw EParameterConvertor(EParameterConvertor::conversionNotSupported, L"Cannot convert to real.");
    }
    if (!inRange(x, descriptor))
        throw EParameterConvertor(EParameterConvertor::invalidRange, L"Real value not in specified range.");
    return _variant_t(x);
}

_variant_t toText(const _variant_t& value, const Descriptor& descriptor)
{
    // The parameter's name decides before the value's type: even a number is taken as a file name
    // here, so 12 yields the current folder followed by "12" rather than "0xC".
    if (namesAFile(descriptor.name))
        return textValue(absolutePath(textOf(value), descriptor));
    // Room for "0x", eight digits and the terminator, 11 characters at most.
    wchar_t hex[16];
    switch (V_VT(&value)) {
    case VT_I1:
        // Widening through int extends the sign, so -1 prints as 0xFFFFFFFF rather than 0xFF; the
        // unsigned case VT_UI1 prints 255 as 0xFF.
        swprintf(hex, 16, L"0x%X", static_cast<unsigned>(static_cast<int>(V_I1(&value))));
        return textValue(hex);
    case VT_I2:
        swprintf(hex, 16, L"0x%X", static_cast<unsigned>(static_cast<int>(V_I2(&value))));
        return textValue(hex);
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
        swprintf(hex, 16, L"0x%X", static_cast<unsigned>(V_UI4(&value)));
        return textValue(hex);
    case VT_UI1:
        swprintf(hex, 16, L"0x%X", static_cast<unsigned>(V_UI1(&value)));
        return textValue(hex);
    case VT_UI2:
        swprintf(hex, 16, L"0x%X", static_cast<unsigned>(V_UI2(&value)));
        return textValue(hex);
    case VT_BOOL:
        return textValue(V_BOOL(&value) == VARIANT_TRUE ? L"true" : L"false");
    default:
        // Reals, texts and 64-bit integers, among others, take their usual text form, not
        // hexadecimal.
        return textValue(textOf(value));
    }
}

_variant_t toObject(const _variant_t& value)
{
    if (V_VT(&value) == VT_DISPATCH)
        return value;
    if (V_VT(&value) != VT_BSTR)
        throw EParameterConvertor(EParameterConvertor::conversionNotSupported, L"Cannot convert to IDispatch.");
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    if (!database)
        throw kcl::Exception(L"Invalid pointer.", E_POINTER);
    IKV_DatabaseObject* object = nullptr;
    checkCall(database->GetObject(V_BSTR(&value), &object), database, IID_IKV_Database);
    _variant_t result;
    // The variant takes over the reference that GetObject returned and releases it when cleared.
    V_VT(&result) = VT_DISPATCH;
    V_DISPATCH(&result) = object;
    return result;
}

_variant_t convertScalar(const _variant_t& value, const Descriptor& descriptor)
{
    // Empty is settled before the type is looked at, so an allowed empty value stays VT_EMPTY
    // whatever the descriptor type, even an unknown one.
    if (V_VT(&value) == VT_EMPTY) {
        if (descriptor.allowEmpty)
            return value;
        throw EParameterConvertor(EParameterConvertor::emptyParameter, L"Empty parameter not allowed by descriptor.");
    }
    switch (descriptor.type) {
    case integerType:
        return toInteger(value, descriptor);
    case realType:
        return toReal(value, descriptor);
    case stringType:
        return toText(value, descriptor);
    case objectType:
    case otherObjectType:
        return toObject(value);
    case anyType:
        return value;
    default:
        throw EParameterConvertor(EParameterConvertor::invalidDescriptor, L"Unknown specified descriptor type.");
    }
}

// Builds a VARIANT array owned by the returned variant; no elements give an empty array, not a
// null one.
_variant_t arrayValue(const Values& elements, long lowerBound)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, lowerBound, static_cast<ULONG>(elements.size()));
    if (!array)
        throw std::runtime_error("out of memory.");
    for (std::size_t index = 0; index < elements.size(); ++index) {
        long position = lowerBound + static_cast<long>(index);
        // SafeArrayPutElement stores a copy, so the elements still belong to the caller.
        const HRESULT hr = SafeArrayPutElement(array, &position, const_cast<_variant_t*>(&elements[index]));
        if (FAILED(hr)) {
            // No variant owns the array yet, so it has to be destroyed before the throw.
            SafeArrayDestroy(array);
            throw kcl::Exception(_bstr_t(systemText(hr).c_str()), hr);
        }
    }
    _variant_t result;
    V_VT(&result) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&result) = array;
    return result;
}

_variant_t convertEachElement(const _variant_t& value, const Descriptor& descriptor)
{
    SAFEARRAY* source = V_ARRAY(&value);
    long lower = 0;
    long upper = -1;
    if (!source || FAILED(SafeArrayGetLBound(source, 1, &lower)) || FAILED(SafeArrayGetUBound(source, 1, &upper)))
        throw kcl::Exception::invalidParameter();
    Values converted;
    // Unlike elementsOf, this accepts other lower bounds and keeps them: source bounds 1 to 3 give
    // a result with bounds 1 to 3. One refused element fails the whole array.
    for (long index = lower; index <= upper; ++index) {
        _variant_t element;
        if (FAILED(SafeArrayGetElement(source, &index, &element)))
            throw kcl::Exception::invalidParameter();
        converted.push_back(convertScalar(element, descriptor));
    }
    return arrayValue(converted, lower);
}

// The variant takes ownership of the array from get_Data, which must hold VARIANT elements to fit
// the tag.
_variant_t dataOf(IKV_Buffer* buffer)
{
    SAFEARRAY* data = nullptr;
    checkCall(buffer->get_Data(&data), buffer, IID_IKV_Buffer);
    _variant_t result;
    V_VT(&result) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&result) = data;
    return result;
}

long sizeOf(IKV_Buffer* buffer)
{
    long size = 0;
    checkCall(buffer->get_Size(&size), buffer, IID_IKV_Buffer);
    return size;
}

// The object must offer IKV_Buffer; a null or other object is reported as a failed conversion.
_variant_t bufferData(const _variant_t& value, const Descriptor& descriptor)
{
    IKV_BufferPtr buffer;
    if (!V_DISPATCH(&value) ||
        FAILED(V_DISPATCH(&value)->QueryInterface(IID_IKV_Buffer, reinterpret_cast<void**>(&buffer))) || !buffer)
        throw EParameterConvertor(EParameterConvertor::conversionNotSupported, L"Cannot convert to IDispatch.");
    if (!descriptor.allowEmpty && sizeOf(buffer) == 0)
        throw EParameterConvertor(EParameterConvertor::emptyParameter, nullptr);
    return dataOf(buffer);
}

// A text that is no value of the description names a memory image file.
_variant_t fileData(const _variant_t& value, const Descriptor& descriptor)
{
    const std::wstring path = absolutePath(expandFilename(textOf(value)), descriptor);
    ATL::CComObject<BufferAccessorImp>* created = nullptr;
    checkCall(ATL::CComObject<BufferAccessorImp>::CreateInstance(&created), nullptr, IID_IKV_Buffer);
    // CreateInstance gives an object without references; this pointer takes the first one and
    // releases it on each way out.
    const IKV_BufferPtr buffer(static_cast<IKV_Buffer*>(created));
    const HRESULT hr = buffer->Load(_bstr_t(path.c_str()));
    if (FAILED(hr)) {
        // checkCall throws the buffer's own error, which is caught only to add the parameter and
        // file name; the original hr is kept.
        try {
            checkCall(hr, buffer, IID_IKV_Buffer);
        } catch (const kcl::Exception& failure) {
            const std::wstring message = std::wstring(static_cast<const wchar_t*>(failure.message())) +
                                         L"\nParameter '" + descriptor.name + L"', file '" + path + L"'.";
            throw kcl::Exception(_bstr_t(message.c_str()), hr);
        }
    }
    if (!descriptor.allowEmpty && sizeOf(buffer) == 0)
        throw EParameterConvertor(EParameterConvertor::emptyParameter, L"Parameter '%s' cannot be empty array.",
                                  descriptor.name.c_str());
    return dataOf(buffer);
}

// One array argument from the values at `next`; moves `next` past the values it took.
_variant_t convertArray(const Values& values, std::size_t& next, const Descriptor& descriptor)
{
    // `next` must be below values.size(). The forms are tried in this order: a ready array, a
    // buffer object, then a run of single values, where a first text that fails as a value is read
    // as a file name.
    const _variant_t& first = values[next];
    if (V_VT(&first) == (VT_ARRAY | VT_VARIANT)) {
        ++next;
        return convertEachElement(first, descriptor);
    }
    if (V_VT(&first) == VT_DISPATCH) {
        ++next;
        return bufferData(first, descriptor);
    }
    Values collected;
    try {
        collected.push_back(convertScalar(first, descriptor));
    } catch (const EParameterConvertor&) {
        // For an integer array, "data.bin" is refused by toInteger and goes on as a file name, and
        // so does a numeric text outside the range. A refused value that is not a text has no such
        // second reading.
        if (V_VT(&first) != VT_BSTR)
            throw EParameterConvertor(EParameterConvertor::invalidValue, L"Parameter '%s' cannot be converted to array.",
                                      descriptor.name.c_str());
        ++next;
        return fileData(first, descriptor);
    }
    ++next;
    while (next < values.size()) {
        try {
            // The first value that does not fit ends the run and stays unconsumed for the next
            // parameter: for an integer array, the values 1, 2, "abc" give two elements and leave
            // `next` at "abc".
            collected.push_back(convertScalar(values[next], descriptor));
        } catch (const EParameterConvertor&) {
            break;
        }
        ++next;
    }
    return arrayValue(collected, 0);
}

// The descriptions' own rules, before any value is looked at; the count of optional ones.
std::size_t checkDescriptors(const std::vector<Descriptor>& descriptors, bool& repeatable)
{
    std::size_t optional = 0;
    repeatable = false;
    for (std::size_t index = 0; index < descriptors.size(); ++index) {
        const Descriptor& descriptor = descriptors[index];
        if (descriptor.isOptional)
            ++optional;
        else if (optional > 0)
            throw EParameterConvertor(EParameterConvertor::invalidDescriptor,
                                      L"Non-optional parameter '%s' specified after the optional parameter.",
                                      descriptor.name.c_str());
        if (descriptor.isRepeatable) {
            if (index + 1 != descriptors.size())
                throw EParameterConvertor(EParameterConvertor::invalidDescriptor,
                                          L"Repetable parameter '%s' must be specified as the last one.\n"
                                          L"Only one repeatable parameter is allowed.",
                                          descriptor.name.c_str());
            repeatable = true;
        }
    }
    return optional;
}

Values convert(const std::vector<Descriptor>& descriptors, const Values& values)
{
    bool repeatable = false;
    const std::size_t optional = checkDescriptors(descriptors, repeatable);
    const std::size_t e = descriptors.size();
    const std::size_t d = values.size();
    // Only optional parameters may be left out: with 3 descriptions, 1 of them optional, 2 values
    // pass (2 + 1 is not below 3) and 1 value fails (1 + 1 is).
    if (d < e && d + optional < e)
        throw EParameterConvertor(EParameterConvertor::invalidNumber, L"Missing one or more parameters.");
    if (d > e && !repeatable)
        throw EParameterConvertor(EParameterConvertor::invalidNumber, L"Too many parameters.");
    Values output;
    std::size_t next = 0;
    for (const Descriptor& descriptor : descriptors) {
        // Omitted optional parameters add nothing to the output, so it can be shorter than the
        // descriptions.
        if (next >= d)
            break;
        if (descriptor.isArray) {
            do
                output.push_back(convertArray(values, next, descriptor));
            while (descriptor.isRepeatable && next < d);
        } else if (descriptor.isRepeatable) {
            for (; next < d; ++next)
                output.push_back(convertScalar(values[next], descriptor));
        } else {
            output.push_back(convertScalar(values[next++], descriptor));
        }
    }
    return output;
}

} // namespace

STDMETHODIMP ParameterConvertorImp::ConvertParameters(IKV_Command* command, SAFEARRAY* values, SAFEARRAY** converted)
{
    return helperCall(CLSID_ParameterConvertor, IID_IKV_ParameterConvertor, [&] {
        if (!command || !converted)
            throw kcl::Exception(L"Invalid pointer.", E_POINTER);
        *converted = nullptr;
        // The output is already null here, so a failure from now on leaves the caller with no
        // array to free.
        const std::vector<Descriptor> descriptors = descriptorsOf(command);
        const Values output = convert(descriptors, elementsOf(values));
        _variant_t array = arrayValue(output, 0);
        *converted = V_ARRAY(&array);
        // Detaches the array, which now belongs to the caller; otherwise the variant's destructor
        // would destroy it.
        V_VT(&array) = VT_EMPTY;
    });
}

} // namespace CKavrel

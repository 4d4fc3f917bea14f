/*
 * Builds and reads one-dimensional arrays of VARIANT. The functions that return an array go
 * through filledArray, which allocates it, locks its data and has a callback set each element by
 * index; the readers lock the data with ArrayData too. NewArray is declared outside the scope of
 * ArrayData, so that an array is unlocked before it is destroyed: SafeArrayDestroy refuses a
 * locked one.
 */
#include "VariantArrays.h"

#include "Texts.h"

#include "cmn/Exception.h"
#include "vod/TextEncoding.h"

#include <comdef.h>

#include <memory>

namespace dbo {

namespace {

// Locks an array's data for the life of the view.
class ArrayData {
public:
    explicit ArrayData(SAFEARRAY* array) : m_array(array)
    {
        // A failed lock throws from the constructor, so the destructor does not run and nothing is
        // unlocked for it.
        _com_util::CheckError(SafeArrayAccessData(array, reinterpret_cast<void**>(&m_elements)));
    }
    ~ArrayData() { SafeArrayUnaccessData(m_array); }
    ArrayData(const ArrayData&) = delete;
    ArrayData& operator=(const ArrayData&) = delete;

    VARIANT* elements() const { return m_elements; }

private:
    SAFEARRAY* m_array;
    VARIANT* m_elements = nullptr;
};

struct ArrayDestroyer {
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
// An array this code owns until it is handed over.
using NewArray = std::unique_ptr<SAFEARRAY, ArrayDestroyer>;

NewArray newArray(size_t count)
{
    NewArray array(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count)));
    if (!array)
        _com_issue_error(E_OUTOFMEMORY);
    return array;
}

template <class Fill>
SAFEARRAY* filledArray(size_t count, Fill fill)
{
    NewArray array = newArray(count);
    if (count) {
        ArrayData data(array.get());
        for (size_t i = 0; i < count; ++i)
            fill(data.elements()[i], i);
    }
    // Ownership ends only once every element is set; if fill throws, the array is destroyed with
    // the elements set so far.
    return array.release();
}

void setText(VARIANT& element, const std::wstring& text)
{
    // Allocated before vt is set: if newText throws, the element is still VT_EMPTY and destroying
    // the array frees no text for it.
    element.bstrVal = newText(text);
    element.vt = VT_BSTR;
}

} // namespace

std::vector<std::wstring> readTexts(SAFEARRAY* array)
{
    VARTYPE type = VT_EMPTY;
    if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) ||
        type != VT_VARIANT)
        throw cmn::Exception();
    LONG lower = 0;
    LONG upper = -1;
    _com_util::CheckError(SafeArrayGetLBound(array, 1, &lower));
    _com_util::CheckError(SafeArrayGetUBound(array, 1, &upper));

    std::vector<std::wstring> texts;
    ArrayData data(array);
    // The data pointer starts at the first element whatever the lower bound, so bounds 1 to 3 read
    // indexes 0, 1 and 2.
    for (LONG i = 0; i < upper - lower + 1; ++i) {
        _variant_t text;
        _com_util::CheckError(VariantChangeType(&text, &data.elements()[i], 0, VT_BSTR));
        texts.emplace_back(text.bstrVal, SysStringLen(text.bstrVal));
    }
    return texts;
}

SAFEARRAY* textArray(const std::vector<std::wstring>& texts)
{
    return filledArray(texts.size(), [&](VARIANT& element, size_t i) { setText(element, texts[i]); });
}

SAFEARRAY* textArray(const std::vector<const char*>& texts)
{
    return filledArray(texts.size(),
                       [&](VARIANT& element, size_t i) { setText(element, vod::from_ansi(texts[i])); });
}

SAFEARRAY* dispatchArray(const std::vector<IDispatch*>& objects)
{
    return filledArray(objects.size(), [&](VARIANT& element, size_t i) {
        element.vt = VT_DISPATCH;
        element.pdispVal = objects[i];
        // This reference belongs to the array, whose destruction releases it; the caller keeps its
        // own.
        if (objects[i])
            objects[i]->AddRef();
    });
}

std::vector<ATL::CComPtr<IDispatch>> takeDispatchArray(SAFEARRAY* array)
{
    const NewArray owned(array);
    std::vector<ATL::CComPtr<IDispatch>> objects;
    const ULONG count = array->rgsabound[0].cElements;
    if (count) {
        ArrayData data(array);
        for (ULONG i = 0; i < count; ++i) {
            // The smart pointer adds its own reference, which outlives the one released with the
            // array.
            if (data.elements()[i].vt == VT_DISPATCH)
                objects.emplace_back(data.elements()[i].pdispVal);
        }
    }
    return objects;
}

} // namespace dbo

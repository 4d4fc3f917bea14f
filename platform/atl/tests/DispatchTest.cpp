// IDispatch of dual interfaces served from the registered type library (the test dll registers
// it), and the per-interface type-information holders that a multi-interface dispatcher reuses.
#include <gtest/gtest.h>

#include "ErrorInfoHook.h"
#include "TestObjects.h"

namespace atltest {
namespace {

using FirstDispatch = IDispatchImpl<IAtlTestFirst, &IID_IAtlTestFirst, &LIBID_AtlTestObjectsLib>;
using SecondDispatch = IDispatchImpl<IAtlTestSecond, &IID_IAtlTestSecond, &LIBID_AtlTestObjectsLib>;

// Looks up a single name, the case the holder answers from its cache. The returned id means
// something only when the call succeeded, so tests of unknown names pass `result` and check that.
DISPID idOf(IDispatch* dispatch, const wchar_t* name, HRESULT* result = nullptr)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    const HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (result)
        *result = hr;
    return id;
}

// Each test gets a fresh object and sees it through both of its dual interfaces.
class AtlDispatch : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.result()));
        // The reference is written straight into the smart pointer, which then releases it.
        ASSERT_EQ(S_OK, TestObject::CreateInstance(&m_first.p));
        ASSERT_EQ(S_OK, m_first.QueryInterface(&m_second.p));
    }

    // Declared first so that it is destroyed last, after the interface pointers have been
    // released.
    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    CComPtr<IAtlTestFirst> m_first;
    CComPtr<IAtlTestSecond> m_second;
};

TEST_F(AtlDispatch, NamesResolvePerInterfaceIgnoringCase)
{
    HRESULT hr = E_FAIL;
    EXPECT_EQ(1, idOf(m_first, L"Add", &hr));
    EXPECT_EQ(S_OK, hr);
    EXPECT_EQ(1, idOf(m_first, L"aDD"));
    EXPECT_EQ(2, idOf(m_first, L"Name"));
    // Each interface has its own holder, so the name is unknown here although the same object
    // implements it.
    idOf(m_first, L"Twice", &hr);
    EXPECT_EQ(DISP_E_UNKNOWNNAME, hr) << "a member of the other interface";
    EXPECT_EQ(1, idOf(m_second, L"Twice", &hr));
    EXPECT_EQ(S_OK, hr);

    // A method name with a named argument goes to the type information.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Add"), const_cast<LPOLESTR>(L"b")};
    // Two names skip the cache. The id of a named argument is its zero-based position: a is 0 and
    // b is 1.
    DISPID ids[2] = {};
    EXPECT_EQ(S_OK, m_first->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids));
    EXPECT_EQ(1, ids[0]);
    EXPECT_EQ(1, ids[1]) << "b is the second parameter";
}

TEST_F(AtlDispatch, InvokeCallsTheInterfaceThroughTheTypeLibrary)
{
    // DISPPARAMS lists arguments last to first, so this calls Add with a = 2 and b = 3.
    CComVariant args[] = {CComVariant(3L), CComVariant(2L)}; // reversed order
    DISPPARAMS params = {args, nullptr, 2, 0};
    CComVariant result;
    ASSERT_EQ(S_OK, m_first->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr));
    EXPECT_EQ(VT_I4, result.vt);
    EXPECT_EQ(5, result.lVal);

    CComVariant name(L"board");
    // A property put passes the new value as a named argument with this special id, hence the
    // counts 1 and 1 below.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put = {&name, &named, 1, 1};
    ASSERT_EQ(S_OK, m_first->Invoke(2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr));
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // Empties the variant before it serves as an output again, since the callee does not free what
    // is in it.
    result.Clear();
    ASSERT_EQ(S_OK, m_first->Invoke(2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr));
    EXPECT_TRUE(result == CComVariant(L"board"));

    // The interface id is a reserved parameter that must be IID_NULL; the holder refuses others
    // before it loads anything.
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE,
              m_first->Invoke(1, IID_IAtlTestFirst, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr));
    // No member has the id 77, so this error comes from beyond the interface id check.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
              m_first->Invoke(77, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr));
}

TEST_F(AtlDispatch, TypeInformationIsLoadedOnceAndIndexZeroOnly)
{
    UINT count = 0;
    EXPECT_EQ(S_OK, m_first->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    CComPtr<ITypeInfo> info, again, other;
    ASSERT_EQ(S_OK, m_first->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info));
    ASSERT_EQ(S_OK, m_first->GetTypeInfo(0, LOCALE_USER_DEFAULT, &again));
    // Equal pointers show that the second call got the cached type information and not a new load.
    EXPECT_EQ(info.p, again.p);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    EXPECT_TRUE(attr->guid == IID_IAtlTestFirst);
    info->ReleaseTypeAttr(attr);
    // A dispatch interface offers one type information at most, at index 0. The output is nulled
    // before the index is checked, which the next line relies on.
    EXPECT_EQ(DISP_E_BADINDEX, m_first->GetTypeInfo(1, LOCALE_USER_DEFAULT, &other));
    EXPECT_EQ(nullptr, other.p);
}

// What a dispatcher over several dual interfaces does: the holder of each interface, asked for
// names and called on that interface of the object.
TEST_F(AtlDispatch, HoldersServeAnyObjectOfTheirInterface)
{
    // The holder is a static member of the dispatch class, so it can be used without going through
    // the object's own IDispatch.
    ATL::CComTypeInfoHolder& second = SecondDispatch::_tih;
    LPOLESTR twice[] = {const_cast<LPOLESTR>(L"twice")};
    DISPID id = 0;
    ASSERT_EQ(S_OK, second.GetIDsOfNames(IID_NULL, twice, 1, LOCALE_USER_DEFAULT, &id));
    CComVariant arg(21L), result;
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    // The object pointer must be the interface that the holder describes, because the call goes
    // through that interface's vtable.
    ASSERT_EQ(S_OK, second.Invoke(m_second, id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                                  nullptr, nullptr));
    EXPECT_EQ(42, result.lVal);

    LPOLESTR add[] = {const_cast<LPOLESTR>(L"Add")};
    // The same name fails on one holder and is found on the other, so a dispatcher can ask them in
    // turn.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, second.GetIDsOfNames(IID_NULL, add, 1, LOCALE_USER_DEFAULT, &id));
    EXPECT_EQ(S_OK, FirstDispatch::_tih.GetIDsOfNames(IID_NULL, add, 1, LOCALE_USER_DEFAULT, &id));
    EXPECT_EQ(1, id);
}

// A callee that makes the argument conversion visible: it reports an array's length, the type of a
// variant as it arrived, and passes a call on to an object argument.
class ATL_NO_VTABLE ArrayCounter : public CComObjectRootEx<CComMultiThreadModel>,
                                   public IDispatchImpl<IAtlTestArrays, &IID_IAtlTestArrays, &LIBID_AtlTestObjectsLib> {
public:
    BEGIN_COM_MAP(ArrayCounter)
        COM_INTERFACE_ENTRY(IAtlTestArrays)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHODIMP Count(SAFEARRAY** values, LONG refill, LONG* count) override
    {
        if (!values || !*values || !count)
            return E_POINTER;
        // Starting values of 0 and -1 give a count of 0 if the bounds cannot be read.
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(*values, 1, &lower);
        SafeArrayGetUBound(*values, 1, &upper);
        *count = upper - lower + 1;
        // The count above is taken before the array is replaced, so the caller gets the old length
        // back along with the new array.
        if (refill > 0) {
            SafeArrayDestroy(*values);
            *values = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(refill));
        }
        return S_OK;
    }
    // Reports the variant type without following a reference, so the test sees exactly what was
    // passed.
    STDMETHODIMP TypeOf(VARIANT value, LONG* type) override
    {
        if (!type)
            return E_POINTER;
        *type = V_VT(&value);
        return S_OK;
    }
    // Needs a typed interface pointer, so a dispatch call must first convert its object argument
    // to IAtlTestSecond.
    STDMETHODIMP TwiceOf(IAtlTestSecond* second, LONG value, LONG* result) override
    {
        if (!second || !result)
            return E_POINTER;
        return second->Twice(value, result);
    }
};

// A script passes a variable by reference, as a VARIANT that refers to the variable's VARIANT.
class ByReferenceArguments : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.result()));
        CComObject<ArrayCounter>* counter = nullptr;
        ASSERT_EQ(S_OK, CComObject<ArrayCounter>::CreateInstance(&counter));
        // CreateInstance hands out an object with a count of zero; this assignment takes the first
        // reference.
        m_counter = counter;
        V_VT(&m_variable) = VT_ARRAY | VT_VARIANT;
        V_ARRAY(&m_variable) = SafeArrayCreateVector(VT_VARIANT, 0, 3);
        for (LONG index = 0; index < 3; ++index) {
            // SafeArrayPutElement stores a copy, so the local element may go at the end of each
            // round. The array holds 1, 2 and 3 as 16-bit integers.
            CComVariant element(static_cast<short>(index + 1));
            SafeArrayPutElement(V_ARRAY(&m_variable), &index, &element);
        }
    }
    // Frees whichever array the variable holds by then, the one from SetUp or one the callee put
    // there.
    void TearDown() override { VariantClear(&m_variable); }

    // The result only borrows the variable: it must not outlive it and needs no clearing.
    static VARIANT referenceTo(VARIANT& variable)
    {
        VARIANT reference;
        V_VT(&reference) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&reference) = &variable;
        return reference;
    }
    // `reversed` holds the arguments last to first, as DISPPARAMS expects; none of them is named.
    HRESULT call(DISPID id, VARIANT* reversed, UINT count, VARIANT& result)
    {
        DISPPARAMS params = {reversed, nullptr, count, 0};
        return m_counter->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                 &result, nullptr, nullptr);
    }

    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    CComPtr<IAtlTestArrays> m_counter;
    VARIANT m_variable{};
};

TEST_F(ByReferenceArguments, AVariableHoldingAnArrayReachesAnArrayReferenceParameter)
{
    CComVariant result;
    // In reversed order: refill = 0 comes first, then the array. With refill 0 the callee leaves
    // the array alone.
    VARIANT arguments[] = {CComVariant(0L), referenceTo(m_variable)};
    ASSERT_EQ(S_OK, call(1, arguments, 2, result));
    EXPECT_EQ(3, result.lVal);

    // The callee's new array lands in the caller's variable.
    VARIANT refill[] = {CComVariant(5L), referenceTo(m_variable)};
    result.Clear();
    ASSERT_EQ(S_OK, call(1, refill, 2, result));
    // Still 3, the length before the refill; the new length shows in the variable itself.
    EXPECT_EQ(3, result.lVal);
    ASSERT_EQ(VT_ARRAY | VT_VARIANT, V_VT(&m_variable));
    LONG upper = 0;
    SafeArrayGetUBound(V_ARRAY(&m_variable), 1, &upper);
    // Five elements counted from 0 end at index 4.
    EXPECT_EQ(4, upper);

    // An array reference as it is, and an array by value, still serve.
    VARIANT direct[] = {CComVariant(0L), VARIANT{}};
    // Here the reference points at the array pointer directly, with no variant in between.
    V_VT(&direct[1]) = VT_BYREF | VT_ARRAY | VT_VARIANT;
    V_ARRAYREF(&direct[1]) = &V_ARRAY(&m_variable);
    result.Clear();
    ASSERT_EQ(S_OK, call(1, direct, 2, result));
    // Five elements, because the variable still holds the array from the refill.
    EXPECT_EQ(5, result.lVal);
}

// The unwrapping is for array reference parameters only; a plain VARIANT parameter must still see
// the reference.
TEST_F(ByReferenceArguments, OtherParametersGetTheReferenceAsBefore)
{
    CComVariant result;
    VARIANT arguments[] = {referenceTo(m_variable)};
    ASSERT_EQ(S_OK, call(2, arguments, 1, result));
    EXPECT_EQ(VT_BYREF | VT_VARIANT, result.lVal);

    // A variable that holds no array is no array reference.
    VARIANT number;
    V_VT(&number) = VT_I4;
    V_I4(&number) = 7;
    VARIANT notAnArray[] = {CComVariant(0L), referenceTo(number)};
    result.Clear();
    // The variable holds the number 7, so there is no array to refer to and the call has to fail.
    EXPECT_TRUE(FAILED(call(1, notAnArray, 2, result)));
}

// The references an object holds beyond the caller's one.
ULONG referencesOf(IUnknown* object)
{
    // Release returns the remaining count, so the pair reads the count and leaves it unchanged.
    // Only differences between two readings matter here.
    object->AddRef();
    return object->Release();
}

// A call whose arguments do not fit leaves every argument's count as it was.
TEST_F(ByReferenceArguments, ArgumentsThatDoNotFitAreAllReleased)
{
    CComPtr<IAtlTestSecond> second;
    ASSERT_EQ(S_OK, TestObject::CreateInstance(&second.p));
    struct Case {
        const char* name;
        VARIANT object;
        VARIANT value;
    };
    // Each of these variants holds a reference of its own for the whole test, so they are made
    // before the counts are read.
    CComVariant counterValue(static_cast<IDispatch*>(m_counter.p));
    CComVariant secondValue(static_cast<IDispatch*>(second.p));
    const ULONG counterBefore = referencesOf(m_counter);
    const ULONG secondBefore = referencesOf(second);
    VARIANT counterUnknown;
    V_VT(&counterUnknown) = VT_UNKNOWN;
    // Borrowed without AddRef, and the plain VARIANT does not release it either, so the count
    // stays level.
    V_UNKNOWN(&counterUnknown) = m_counter.p;
    const CComVariant two(2L);
    const CComVariant text(L"x");
    // Copying into the plain VARIANT members adds no references. The first three rows fail on the
    // object itself; the last three have a fitting object but a value that is no number, so the
    // reference gained by converting the object must be given back.
    const Case cases[] = {
        {"an object of another interface", counterValue, two},
        {"as IUnknown", counterUnknown, two},
        {"a variable holding it", referenceTo(counterValue), two},
        {"a fitting object, then a text", secondValue, text},
        {"a variable holding a fitting object, then a text", referenceTo(secondValue), text},
        {"a variable holding a fitting object, then an object", referenceTo(secondValue), counterValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value comes first because the order is reversed; the object is the method's first
        // parameter.
        VARIANT arguments[] = {c.value, c.object};
        CComVariant result;
        EXPECT_TRUE(FAILED(call(3, arguments, 2, result)));
        // Both counts are checked in each case, since either object may have been queried during
        // the conversion.
        EXPECT_EQ(referencesOf(m_counter), counterBefore);
        EXPECT_EQ(referencesOf(second), secondBefore);
    }
    // An argument too few.
    {
        // The one argument given would fit, so this covers the path where the failure is a missing
        // argument.
        VARIANT arguments[] = {referenceTo(secondValue)};
        CComVariant result;
        EXPECT_TRUE(FAILED(call(3, arguments, 1, result)));
        EXPECT_EQ(referencesOf(second), secondBefore);
    }
    // The counterpart that succeeds: 4 is doubled to 8 through the converted object, and the count
    // must be level after this call too.
    VARIANT fitting[] = {CComVariant(4L), referenceTo(secondValue)};
    CComVariant result;
    ASSERT_EQ(S_OK, call(3, fitting, 2, result));
    EXPECT_EQ(8, result.lVal);
    EXPECT_EQ(referencesOf(second), secondBefore);
}

} // namespace
} // namespace atltest

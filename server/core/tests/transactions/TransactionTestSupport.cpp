/*
 * Turns the COM calls of the tests into plain return values. An unexpected HRESULT is recorded as
 * a test failure without stopping the test, and the helper then returns whatever its output
 * variable holds. Strings and arrays received from COM are freed here, so callers get only
 * standard containers and smart pointers. The fixture's methods all go through its one project,
 * which must outlive the raw state pointer.
 */
#include "TransactionTestSupport.h"

namespace txtest {

std::wstring errorDescription()
{
    IErrorInfo* info = nullptr;
    // GetErrorInfo also clears the thread's error object, so a second call for the same failure
    // returns an empty text.
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return {};
    BSTR description = nullptr;
    info->GetDescription(&description);
    std::wstring text = description ? description : L"";
    SysFreeString(description);
    info->Release();
    return text;
}

LONG status(IKV_Transaction* transaction)
{
    // No status the tests expect is negative, so a call that wrote nothing stands out.
    LONG value = -1;
    EXPECT_EQ(S_OK, transaction->get_Status(&value));
    return value;
}

double progress(IKV_Transaction* transaction)
{
    double value = -1.0;
    EXPECT_EQ(S_OK, transaction->get_Progress(&value));
    return value;
}

std::wstring name(IKV_Transaction* transaction, LONG depth)
{
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, transaction->GetName(depth, &text));
    std::wstring result = text ? text : L"";
    SysFreeString(text);
    return result;
}

bool same(IKV_Transaction* a, IUnknown* b)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(S_OK, a->IsSameTransaction(b, &result));
    return result == VARIANT_TRUE;
}

ATL::CComPtr<IKV_Transaction> nested(IKV_Transaction* creator, double weight)
{
    ATL::CComPtr<IKV_Transaction> child;
    EXPECT_EQ(S_OK, creator->CreateNestedTransaction(weight, &child));
    return child;
}

ATL::CComPtr<IKV_Transaction> WithProject::open(LONG lifespanMs)
{
    ATL::CComPtr<IKV_Transaction> transaction;
    EXPECT_EQ(S_OK, m_project->CreateTransaction(lifespanMs, &transaction));
    return transaction;
}

ATL::CComPtr<IKV_Transaction> WithProject::openGroup(LONG lifespanMs)
{
    ATL::CComPtr<IKV_Transaction> group;
    EXPECT_EQ(S_OK, m_project->CreateTransactionGroup(lifespanMs, &group));
    return group;
}

std::vector<ATL::CComPtr<IKV_Transaction>> WithProject::listed()
{
    std::vector<ATL::CComPtr<IKV_Transaction>> result;
    SAFEARRAY* array = nullptr;
    EXPECT_EQ(S_OK, m_project->GetTransactions(&array));
    if (!array)
        return result;
    LONG upper = -1;
    // The bound is inclusive, hence the <= below; an empty zero-based array gives -1 and the loop
    // is skipped.
    SafeArrayGetUBound(array, 1, &upper);
    for (LONG i = 0; i <= upper; ++i) {
        VARIANT element;
        VariantInit(&element);
        SafeArrayGetElement(array, &i, &element);
        EXPECT_EQ(VT_DISPATCH, element.vt);
        ATL::CComPtr<IKV_Transaction> transaction;
        if (element.vt == VT_DISPATCH && element.pdispVal)
            element.pdispVal->QueryInterface(IID_IKV_Transaction, reinterpret_cast<void**>(&transaction));
        // An element that is no transaction is added as null, so the result keeps the length of
        // the array.
        result.push_back(transaction);
        // Releases the element's own reference; the queried pointer holds another.
        VariantClear(&element);
    }
    SafeArrayDestroy(array);
    return result;
}

IFakeProjectState* WithProject::state()
{
    ATL::CComPtr<IFakeProjectState> state;
    m_project->QueryInterface(IID_IFakeProjectState, reinterpret_cast<void**>(&state));
    return state; // the project holds it
}

} // namespace txtest

/*
 * Checks a command's arguments against its value descriptions. checkValues copies the descriptions
 * into rules, compares the counts, then matches values to rules by position, with checkValue
 * handling arrays and passes judging single values. A wrong count or value raises
 * ECommonCommandImp, while an array of the wrong shape raises std::invalid_argument. The argument
 * array stays locked for the whole check.
 */
#include "ParameterCheck.h"

#include "CommandErrors.h"

#include <atlcom.h>

#include <stdexcept>

namespace CKavrel {
namespace {

// A malformed array is no fault of the values: it is reported as "Unknown reason.".
[[noreturn]] void malformedArray()
{
    throw std::invalid_argument("malformed value array");
}

// A plain copy of one description, so its getters run once however many values are checked against
// it.
struct Rule {
    long type = 1;
    double minValue = 0.0;
    double maxValue = 0.0;
    bool isArray = false;
    bool isOptional = false;
    bool isRepeatable = false;
};

// The getter is passed as a member pointer, so one function serves getters of different value
// types and raises a failure with the description's own error information.
template <class Value>
Value field(IKV_ValueDescription* description, HRESULT (STDMETHODCALLTYPE IKV_ValueDescription::*get)(Value*))
{
    Value value{};
    const HRESULT hr = (description->*get)(&value);
    if (FAILED(hr))
        _com_issue_errorex(hr, description, IID_IKV_ValueDescription);
    return value;
}

Rule ruleOf(IKV_ValueDescription* description)
{
    Rule rule;
    rule.type = field(description, &IKV_ValueDescription::get_Type);
    rule.minValue = field(description, &IKV_ValueDescription::get_MinValue);
    rule.maxValue = field(description, &IKV_ValueDescription::get_MaxValue);
    rule.isArray = field(description, &IKV_ValueDescription::get_IsArray) != VARIANT_FALSE;
    rule.isOptional = field(description, &IKV_ValueDescription::get_IsOptional) != VARIANT_FALSE;
    rule.isRepeatable = field(description, &IKV_ValueDescription::get_IsRepeatable) != VARIANT_FALSE;
    return rule;
}

[[noreturn]] void invalidValue()
{
    throw ECommonCommandImp(errors::commandInvalidValue);
}

// The object of a value, as an object reference: directly or through a conversion.
IUnknownPtr objectOf(const VARIANT& value)
{
    const VARTYPE type = V_VT(&value) & VT_TYPEMASK;
    if (type == VT_DISPATCH || type == VT_UNKNOWN) {
        // The VT_UNKNOWN member is read for VT_DISPATCH as well: both share the same storage, and
        // IDispatch derives from IUnknown. A by-reference value holds the address of the pointer,
        // hence the extra step.
        IUnknown* object = (V_VT(&value) & VT_BYREF) ? *V_UNKNOWNREF(&value) : V_UNKNOWN(&value);
        return object;
    }
    for (VARTYPE target : {VARTYPE(VT_DISPATCH), VARTYPE(VT_UNKNOWN)}) {
        _variant_t converted;
        const HRESULT hr = VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, target);
        // The returned pointer takes its own reference, since `converted` releases the object when
        // it goes out of scope.
        if (SUCCEEDED(hr))
            return IUnknownPtr(V_UNKNOWN(&converted));
        // Only E_NOINTERFACE lets the loop try the next target and, after both, return null.
        // Another failure leaves as a COM error, not as the invalid value error.
        if (hr != E_NOINTERFACE)
            _com_issue_error(hr);
    }
    return nullptr;
}

bool isDatabaseObject(const VARIANT& value)
{
    const IUnknownPtr object = objectOf(value);
    if (!object)
        return false;
    IKV_DatabaseObjectPtr databaseObject;
    return SUCCEEDED(object->QueryInterface(IID_IKV_DatabaseObject, reinterpret_cast<void**>(&databaseObject))) &&
           databaseObject;
}

bool passes(const Rule& rule, const VARIANT& value)
{
    const VARTYPE type = V_VT(&value);
    switch (rule.type) {
    case 1:
    case 2: {
        // The range includes both ends and is tested after conversion to a double, so the text
        // "12" passes for 10 to 20. The converted variant holds no resource and needs no clearing.
        VARIANT number;
        VariantInit(&number);
        if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(&value), 0, VT_R8)))
            return false;
        return rule.minValue <= V_R8(&number) && V_R8(&number) <= rule.maxValue;
    }
    case 3:
        return (type & 0x08) != 0;
    case 4:
        return (type & 0x09) != 0 && isDatabaseObject(value);
    case 5:
        return (type & 0x09) != 0;
    case 6:
        return (type & 0x0C) != 0;
    // A type outside 1 to 6 matches no value.
    default:
        return false;
    }
}

// A locked one-dimensional VARIANT array with lower bound 0.
class LockedArray {
public:
    explicit LockedArray(SAFEARRAY* array, bool requireZeroBound = true) : m_array(array)
    {
        VARTYPE type = VT_EMPTY;
        if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_VARIANT)
            malformedArray();
        // These start values describe an empty array. Bounds 2 to 4 give a count of 3; an empty
        // array has its upper bound one below the lower and gives 0.
        LONG lower = 0;
        LONG upper = -1;
        SafeArrayGetLBound(array, 1, &lower);
        SafeArrayGetUBound(array, 1, &upper);
        if (requireZeroBound && lower != 0)
            malformedArray();
        // Locking comes last because a constructor that throws never runs the destructor; an
        // earlier lock would stay on the array after a refusal.
        if (FAILED(SafeArrayLock(array)))
            malformedArray();
        m_count = upper - lower + 1;
    }
    ~LockedArray() { SafeArrayUnlock(m_array); }
    // A copy would unlock the same array a second time.
    LockedArray(const LockedArray&) = delete;
    LockedArray& operator=(const LockedArray&) = delete;

    long count() const { return m_count; }
    // The index counts from the start of the data, whatever the lower bound: with bounds 2 to 4,
    // at(0) is element 2. The pointer is valid only while the lock is held.
    const VARIANT& at(long index) const { return static_cast<const VARIANT*>(m_array->pvData)[index]; }

private:
    SAFEARRAY* m_array;
    long m_count = 0;
};

void checkValue(const Rule& rule, const VARIANT& value)
{
    if (!rule.isArray) {
        if (!passes(rule, value))
            invalidValue();
        return;
    }
    // A single value is not accepted in place of an array, even if it would pass as an element.
    if ((V_VT(&value) & VT_ARRAY) == 0)
        invalidValue();
    SAFEARRAY* elements = (V_VT(&value) & VT_BYREF) ? *V_ARRAYREF(&value) : V_ARRAY(&value);
    // An array of plain values (VT_UI1, ...) is the command's to judge.
    if ((V_VT(&value) & VT_TYPEMASK) != VT_VARIANT)
        return;
    // An array value is read from its own lower to its upper bound.
    const LockedArray array(elements, false);
    // An empty array passes, as there is no element to refuse.
    for (long i = 0; i < array.count(); ++i)
        if (!passes(rule, array.at(i)))
            invalidValue();
}

} // namespace

void checkValues(SAFEARRAY* values, const CommandImp::Descriptions& descriptions)
{
    // A command without descriptions may be called without an array. If there are descriptions, a
    // null array goes on to LockedArray and is refused as malformed, even when every value is
    // optional.
    if (descriptions.empty() && !values)
        return;
    const LockedArray array(values);
    std::vector<Rule> rules;
    rules.reserve(descriptions.size());
    for (const IKV_ValueDescriptionPtr& description : descriptions)
        rules.push_back(ruleOf(description));

    const long given = array.count();
    const long described = static_cast<long>(rules.size());
    long optional = 0;
    bool repeatable = false;
    for (const Rule& rule : rules) {
        optional += rule.isOptional ? 1 : 0;
        repeatable = repeatable || rule.isRepeatable;
    }
    // With three descriptions, one of them optional, two values pass because 2 + 1 reaches 3,
    // while one value fails because 1 + 1 does not.
    if (given < described && given + optional < described)
        throw ECommonCommandImp(errors::commandInvalidCount);
    if (given > described && !repeatable)
        throw ECommonCommandImp(errors::commandInvalidCount);

    // The index cannot run past the rules: more values than rules get this far only if some rule
    // is repeatable, and the loop returns at that rule. Matching is by position, so a value can be
    // left out only at the end.
    for (long i = 0; i < given; ++i) {
        const Rule& rule = rules[static_cast<size_t>(i)];
        if (rule.isRepeatable) {
            // A repeatable rule takes all remaining values, and rules after it are not applied.
            // With two rules, the second repeatable, and five values, the first value meets the
            // first rule and the other four meet the second.
            for (long rest = i; rest < given; ++rest)
                checkValue(rule, array.at(rest));
            return;
        }
        checkValue(rule, array.at(i));
    }
}

} // namespace CKavrel

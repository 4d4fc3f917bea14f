// ParameterConvertor through COM, over a fake command's descriptions: the count and order rules,
// each type's conversions, arrays from values, buffers and files, and the failures' texts.
#include "HelperTestSupport.h"

#include <atlcom.h>

#include <string>

namespace {

using helpertest::takeError;
using helpertest::VariantArray;

// Codes of FACILITY_ITF (0x8004....), whose meaning belongs to the interface and not to Windows.
// One code can stand for several failures: kNotSupported answers both a boolean given as an
// integer and an object that is no buffer, so many checks compare the description text as well.
constexpr HRESULT kNotSupported = static_cast<HRESULT>(0x8004562F);
constexpr HRESULT kBadDescriptor = static_cast<HRESULT>(0x80045630);
constexpr HRESULT kBadValue = static_cast<HRESULT>(0x80045631);
constexpr HRESULT kBadNumber = static_cast<HRESULT>(0x80045632);
constexpr HRESULT kBadRange = static_cast<HRESULT>(0x80045637);
constexpr HRESULT kEmpty = static_cast<HRESULT>(0x80045639);

// The defaults describe a required single integer from 0 to 255, so a test names just the members
// it changes. Designated initializers must keep this declaration order. As the tests show, type 1
// gives integers, 2 reals, 3 texts, 5 objects and 6 the value unchanged; 7 is used as a type the
// convertor does not know.
struct Field {
    const wchar_t* name = L"Value";
    long type = 1;
    double minimum = 0;
    double maximum = 255;
    bool isArray = false;
    bool allowEmpty = false;
    bool isOptional = false;
    bool isRepeatable = false;
};

// Answers each getter from its own copy of a Field. The setters return E_NOTIMPL, since the
// convertor is expected to read a description and not to change it.
class ATL_NO_VTABLE FakeDescription
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::IDispatchImpl<IKV_ValueDescription, &IID_IKV_ValueDescription, &LIBID_CKavrel7> {
public:
    BEGIN_COM_MAP(FakeDescription)
        COM_INTERFACE_ENTRY(IKV_ValueDescription)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    static IKV_ValueDescriptionPtr make(const Field& field)
    {
        // CreateInstance hands out an object with a reference count of zero. The smart pointer
        // built at the end adds the first reference, and from then on its holder keeps the object
        // alive; nothing before that may add and release one, or the object would delete itself.
        ATL::CComObject<FakeDescription>* created = nullptr;
        ATL::CComObject<FakeDescription>::CreateInstance(&created);
        created->m_field = field;
        return IKV_ValueDescriptionPtr(static_cast<IKV_ValueDescription*>(created));
    }

    // A new string for each call, because the caller of a COM getter owns the BSTR and frees it.
    STDMETHODIMP get_Name(BSTR* v) override { *v = SysAllocString(m_field.name); return S_OK; }
    STDMETHODIMP put_Name(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_Type(LONG* v) override { *v = m_field.type; return S_OK; }
    STDMETHODIMP put_Type(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_MinValue(double* v) override { *v = m_field.minimum; return S_OK; }
    STDMETHODIMP put_MinValue(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_MaxValue(double* v) override { *v = m_field.maximum; return S_OK; }
    STDMETHODIMP put_MaxValue(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsArray(VARIANT_BOOL* v) override { return flag(v, m_field.isArray); }
    STDMETHODIMP put_IsArray(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_AllowEmpty(VARIANT_BOOL* v) override { return flag(v, m_field.allowEmpty); }
    STDMETHODIMP put_AllowEmpty(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsOptional(VARIANT_BOOL* v) override { return flag(v, m_field.isOptional); }
    STDMETHODIMP put_IsOptional(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsRepeatable(VARIANT_BOOL* v) override { return flag(v, m_field.isRepeatable); }
    STDMETHODIMP put_IsRepeatable(VARIANT_BOOL) override { return E_NOTIMPL; }

private:
    // VARIANT_TRUE is -1, so a plain bool converted to 1 would not equal it; the mapping has to be
    // explicit.
    static HRESULT flag(VARIANT_BOOL* out, bool value)
    {
        *out = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    Field m_field;
};

// A command that only describes its inputs; an element may also be a plain value.
class ATL_NO_VTABLE DescribedCommand
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::IDispatchImpl<IKV_Command, &IID_IKV_Command, &LIBID_CKavrel7> {
public:
    BEGIN_COM_MAP(DescribedCommand)
        COM_INTERFACE_ENTRY(IKV_Command)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    static IKV_CommandPtr make(std::vector<_variant_t> descriptions)
    {
        // The count starts at zero here as well, and the returned pointer takes the first
        // reference.
        ATL::CComObject<DescribedCommand>* created = nullptr;
        ATL::CComObject<DescribedCommand>::CreateInstance(&created);
        created->m_descriptions = std::move(descriptions);
        return IKV_CommandPtr(static_cast<IKV_Command*>(created));
    }

    STDMETHODIMP GetInputDescriptions(SAFEARRAY** out) override
    {
        *out = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(m_descriptions.size()));
        // SafeArrayPutElement copies the variant, adding a reference to an object inside it, so
        // the caller can destroy the array while m_descriptions stays intact. With no descriptions
        // the array has zero elements and the loop does not run.
        for (long index = 0; index < static_cast<long>(m_descriptions.size()); ++index)
            SafeArrayPutElement(*out, &index, &m_descriptions[index]);
        return S_OK;
    }
    STDMETHODIMP SetInputDescriptions(SAFEARRAY*) override { return E_NOTIMPL; }
    STDMETHODIMP GetOutputDescriptions(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP SetOutputDescriptions(SAFEARRAY*) override { return E_NOTIMPL; }
    // Conversion needs the input descriptions alone; a call that tried to run the command would
    // fail here.
    STDMETHODIMP Execute(IKV_Transaction*, SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP GetResultText(SAFEARRAY*, LONG, LONG, BSTR*) override { return E_NOTIMPL; }

private:
    std::vector<_variant_t> m_descriptions;
};

// hr starts as a failure, so a result that was not filled in cannot pass for a success. The error
// text is set just when the call failed.
struct Converted {
    HRESULT hr = E_FAIL;
    std::vector<_variant_t> values;
    std::wstring error;
};

_variant_t described(const Field& field)
{
    // _variant_t adds its own reference, so the object outlives the temporary smart pointer that
    // make() returns.
    return _variant_t(static_cast<IDispatch*>(FakeDescription::make(field)));
}

std::wstring text(const _variant_t& value)
{
    // Any other type gives a fixed marker instead of reading the wrong union member, so a
    // comparison with the expected text fails readably.
    return V_VT(&value) == VT_BSTR ? helpertest::textOf(V_BSTR(&value)) : L"(not a text)";
}

// Copies the elements out in index order. A value that is not an array of variants gives an empty
// vector and leaves lowerBound untouched, which is why callers preset it to a number the check
// would refuse.
std::vector<_variant_t> elements(const _variant_t& value, long* lowerBound = nullptr)
{
    std::vector<_variant_t> result;
    if (V_VT(&value) != (VT_ARRAY | VT_VARIANT))
        return result;
    // With these starting values the loop does not run if the bounds cannot be read; an empty
    // array, whose upper bound lies one below its lower one, ends it in the same way.
    long lower = 0, upper = -1;
    SafeArrayGetLBound(V_ARRAY(&value), 1, &lower);
    SafeArrayGetUBound(V_ARRAY(&value), 1, &upper);
    if (lowerBound)
        *lowerBound = lower;
    for (long index = lower; index <= upper; ++index) {
        // A fresh variant for each turn: it receives a copy of the element and clears itself after
        // the vector has taken another copy.
        _variant_t element;
        SafeArrayGetElement(V_ARRAY(&value), &index, &element);
        result.push_back(element);
    }
    return result;
}

// Comparing two _variant_t checks the type before the value, so u4(5) differs from a VT_I4 holding
// 5. The tests thereby also pin that integers come out as VT_UI4.
_variant_t u4(unsigned long value)
{
    _variant_t result;
    V_VT(&result) = VT_UI4;
    V_UI4(&result) = value;
    return result;
}

// GoogleTest builds a new fixture for each test, so no test sees another's convertor or scratch
// folder.
class ParameterConvertor : public helpertest::ComTest {
protected:
    Converted convert(const std::vector<Field>& fields, const std::vector<_variant_t>& values)
    {
        std::vector<_variant_t> descriptions;
        for (const Field& field : fields)
            descriptions.push_back(described(field));
        return convertWith(descriptions, values);
    }
    // Takes ready-made variants as descriptions, so that a test can also pass something that is no
    // description at all.
    Converted convertWith(const std::vector<_variant_t>& descriptions, const std::vector<_variant_t>& values)
    {
        Converted result;
        const VariantArray input(values);
        SAFEARRAY* output = nullptr;
        result.hr = m_convertor->ConvertParameters(DescribedCommand::make(descriptions), input.get(), &output);
        // The error information is fetched straight after the call, before another COM call can
        // replace it.
        if (FAILED(result.hr))
            result.error = takeError().description;
        // The variant takes over the returned array and destroys it at the end of the block;
        // elements() has copied the values by then.
        if (output) {
            _variant_t all;
            V_VT(&all) = VT_ARRAY | VT_VARIANT;
            V_ARRAY(&all) = output;
            result.values = elements(all);
        }
        return result;
    }

    IKV_ParameterConvertorPtr m_convertor =
        helpertest::create<IKV_ParameterConvertorPtr>(L"CKavrelHelper7.ParameterConvertor");
    helpertest::ScratchFolder m_folder{L"convertor"};
};

// All defaults: a required integer from 0 to 255.
const Field kByte{};
const Field kOptionalText{.name = L"[Text]", .type = 3, .isOptional = true};

TEST_F(ParameterConvertor, IntegersAndTextsByTheirDescriptions)
{
    // Stops the test here if the object could not be created, before the pointer is used.
    ASSERT_TRUE(m_convertor);
    // 0x1F is read as hexadecimal and gives 31, while the number 5 becomes the text "0x5":
    // integers turn into hexadecimal texts.
    const Converted both = convert({kByte, kOptionalText}, {_variant_t(L"0x1F"), _variant_t(5L)});
    ASSERT_EQ(S_OK, both.hr) << both.error;
    ASSERT_EQ(2u, both.values.size());
    EXPECT_EQ(VT_UI4, V_VT(&both.values[0]));
    EXPECT_EQ(31u, V_UI4(&both.values[0]));
    EXPECT_EQ(L"0x5", text(both.values[1]));

    // Each row goes through kByte alone. A null error skips the text check, and result matters for
    // S_OK rows. Fractions are cut off, not rounded: "12.7" gives 12 and 3.9 gives 3. Leading
    // blanks are skipped, but trailing letters are refused. 4294967296 is 2^32, one more than 32
    // bits hold, and counts as a range error like 256, one above the maximum.
    const struct {
        _variant_t value;
        HRESULT hr;
        const wchar_t* error;
        unsigned long result;
    } cases[] = {
        {_variant_t(300L), kBadRange, L"Invalid parameter range.Integer value not in specified range.", 0},
        {_variant_t(L"12abc"), kBadValue, L"Invalid parameter value.", 0},
        {_variant_t(L"12.7"), S_OK, nullptr, 12},
        {_variant_t(L" \t12"), S_OK, nullptr, 12},
        {_variant_t(L"-3"), kBadValue, L"Invalid parameter value.", 0},
        {_variant_t(L"0x1g"), kBadValue, L"Invalid parameter value.", 0},
        // A character outside the code page makes no number text: a look-alike digit, or one
        // that would end the number early ("0x1?").
        {_variant_t(L"\xFF11\xFF12"), kBadValue, L"Invalid parameter value.", 0},
        {_variant_t(L"0x1\xFF26"), kBadValue, L"Invalid parameter value.", 0},
        {_variant_t(L"4294967296"), kBadRange, L"Invalid parameter range.Integer value not in specified range.", 0},
        {_variant_t(L"256"), kBadRange, L"Invalid parameter range.Integer value not in specified range.", 0},
        {_variant_t(3.9), S_OK, nullptr, 3},
        {_variant_t(static_cast<long long>(3)), kNotSupported, L"Conversion not suppoprted.Cannot convert to integer.", 0},
        {_variant_t(true), kNotSupported, L"Conversion not suppoprted.Cannot convert to integer.", 0},
        {_variant_t(), kEmpty, L"Parameter is empty.Empty parameter not allowed by descriptor.", 0},
    };
    for (const auto& c : cases) {
        const Converted one = convert({kByte}, {c.value});
        EXPECT_EQ(c.hr, one.hr) << V_VT(&c.value) << " " << one.error.c_str();
        if (c.error) {
            EXPECT_EQ(c.error, one.error);
        }
        if (SUCCEEDED(c.hr) && one.values.size() == 1) {
            EXPECT_EQ(u4(c.result), one.values[0]);
        }
    }

    // The range is checked on the signed value, but the result is its 32-bit pattern: -2 lies
    // within -5..5 and comes out as 2^32 - 2 = 0xFFFFFFFE. at(0) throws if the conversion gave no
    // value, which fails the test instead of reading past the vector.
    const Field signedRange{.minimum = -5, .maximum = 5};
    EXPECT_EQ(u4(0xFFFFFFFE), convert({signedRange}, {_variant_t(-2L)}).values.at(0));
    const Field wide{.minimum = 0, .maximum = 1e10};
    EXPECT_EQ(kBadRange, convert({wide}, {_variant_t(5e9)}).hr); // no 32-bit value holds it
    // 4294967295 is the largest unsigned 32-bit value and lies below 1e10, so the text is accepted
    // and not taken for -1.
    EXPECT_EQ(u4(0xFFFFFFFF), convert({wide}, {_variant_t(L"0xFFFFFFFF")}).values.at(0));
}

TEST_F(ParameterConvertor, RealsTextsObjectsAndOtherTypes)
{
    // 1.25 has an exact binary form, so comparing for equality is sound. A second decimal point is
    // passed over ("1.2.5" gives 1.25), whereas an exponent makes the text invalid. A 64-bit
    // integer, refused for type 1, is accepted here.
    const Field real{.type = 2, .minimum = -1, .maximum = 100};
    EXPECT_EQ(_variant_t(1.25), convert({real}, {_variant_t(L"1.25")}).values.at(0));
    EXPECT_EQ(_variant_t(1.25), convert({real}, {_variant_t(L"1.2.5")}).values.at(0));
    EXPECT_EQ(_variant_t(7.0), convert({real}, {_variant_t(static_cast<long long>(7))}).values.at(0));
    EXPECT_EQ(kBadValue, convert({real}, {_variant_t(L"1e5")}).hr);
    EXPECT_EQ(kBadValue, convert({real}, {_variant_t(L"1.2\xFF15")}).hr); // a look-alike digit
    EXPECT_EQ(L"Invalid parameter range.Real value not in specified range.", convert({real}, {_variant_t(-2.0)}).error);
    EXPECT_EQ(L"Conversion not suppoprted.Cannot convert to real.", convert({real}, {_variant_t(true)}).error);

    // Booleans become words and integers upper-case hexadecimal without leading zeros. A short is
    // widened with its sign first, so -1 gives eight digits and not 0xFFFF.
    const Field text3{.type = 3};
    EXPECT_EQ(L"true", text(convert({text3}, {_variant_t(true)}).values.at(0)));
    EXPECT_EQ(L"false", text(convert({text3}, {_variant_t(false)}).values.at(0)));
    EXPECT_EQ(L"0xFF", text(convert({text3}, {_variant_t(static_cast<unsigned char>(255))}).values.at(0)));
    EXPECT_EQ(L"0xFFFFFFFF", text(convert({text3}, {_variant_t(static_cast<short>(-1))}).values.at(0)));
    EXPECT_EQ(L"0x0", text(convert({text3}, {_variant_t(0L)}).values.at(0)));
    EXPECT_EQ(L"abc", text(convert({text3}, {_variant_t(L"abc")}).values.at(0)));

    // Under the name InputFileName a relative text comes back as a full path below the current
    // directory; the same type under the default name left "abc" unchanged above.
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    const Field fileName{.name = L"InputFileName", .type = 3};
    EXPECT_EQ(std::wstring(folder) + L"\\data.bin", text(convert({fileName}, {_variant_t(L"data.bin")}).values.at(0)));

    const Field object{.type = 5};
    // The pointers themselves are compared: the convertor must hand on the very object it was
    // given, not a wrapper around it.
    const IDispatchPtr someObject(static_cast<IDispatch*>(FakeDescription::make(kByte)));
    const Converted same = convert({object}, {_variant_t(static_cast<IDispatch*>(someObject))});
    EXPECT_EQ(someObject.GetInterfacePtr(), V_DISPATCH(&same.values.at(0)));
    EXPECT_EQ(L"Conversion not suppoprted.Cannot convert to IDispatch.", convert({object}, {_variant_t(1L)}).error);

    // Type 6 passes the value on with its type, and an unknown type is reported as a fault of the
    // description, not of the value.
    const Field any{.type = 6};
    EXPECT_EQ(_variant_t(L"as is"), convert({any}, {_variant_t(L"as is")}).values.at(0));
    const Field unknown{.type = 7};
    EXPECT_EQ(L"Invalid parameter descriptor.Unknown specified descriptor type.", convert({unknown}, {_variant_t(1L)}).error);

    // The empty value that kByte refuses with kEmpty passes here, and it stays VT_EMPTY instead of
    // turning into 0.
    const Field emptyAllowed{.allowEmpty = true};
    EXPECT_EQ(VT_EMPTY, V_VT(&convert({emptyAllowed}, {_variant_t()}).values.at(0)));
}

TEST_F(ParameterConvertor, CountOrderAndRepeatRules)
{
    // Two values are required and the text may be left out. One value is too few; two are enough,
    // and the result then holds two values, without a placeholder for the missing one.
    const Field optional{.type = 3, .isOptional = true};
    EXPECT_EQ(L"Invalid parameter number.Missing one or more parameters.",
              convert({kByte, kByte, optional}, {_variant_t(1L)}).error);
    const Converted two = convert({kByte, kByte, optional}, {_variant_t(1L), _variant_t(2L)});
    EXPECT_EQ(S_OK, two.hr);
    EXPECT_EQ(2u, two.values.size());
    EXPECT_EQ(L"Invalid parameter number.Too many parameters.", convert({kByte}, {_variant_t(1L), _variant_t(2L)}).error);
    EXPECT_EQ(0u, convert({optional}, {}).values.size());

    // The order of the descriptions is judged before the number of values: "Late" is missing too,
    // yet the descriptor error is the one reported.
    const Converted misordered = convert({optional, Field{.name = L"Late"}}, {});
    EXPECT_EQ(kBadDescriptor, misordered.hr);
    EXPECT_EQ(L"Invalid parameter descriptor.Non-optional parameter 'Late' specified after the optional parameter.",
              misordered.error);
    const Field repeated{.name = L"More", .type = 3, .isRepeatable = true};
    EXPECT_EQ(L"Invalid parameter descriptor.Repetable parameter 'More' must be specified as the last one.\n"
              L"Only one repeatable parameter is allowed.",
              convert({repeated, kByte}, {_variant_t(1L), _variant_t(1L)}).error);

    // The repeatable description serves all values left after the first: "a", 2 and "c" are
    // converted one by one and appended to the same flat result, not nested in an array.
    const Converted all = convert({kByte, repeated}, {_variant_t(1L), _variant_t(L"a"), _variant_t(2L), _variant_t(L"c")});
    ASSERT_EQ(4u, all.values.size());
    EXPECT_EQ(L"a", text(all.values[1]));
    EXPECT_EQ(L"0x2", text(all.values[2]));
    EXPECT_EQ(L"c", text(all.values[3]));

    // Descriptions that are no objects of the interface.
    EXPECT_EQ(E_POINTER, convertWith({_variant_t()}, {_variant_t(1L)}).hr);
    // An object without the description interface is treated like an empty entry, while a text
    // cannot become an object at all and gives a type mismatch. Both calls pass no values, so the
    // descriptions are examined even when there is nothing to convert.
    EXPECT_EQ(E_POINTER, convertWith({_variant_t(static_cast<IDispatch*>(DescribedCommand::make({})))}, {}).hr);
    EXPECT_EQ(DISP_E_TYPEMISMATCH, convertWith({_variant_t(L"text")}, {}).hr);
    SAFEARRAY* out = nullptr;
    const VariantArray none({});
    // Called directly, because convertWith() supplies a command in all cases.
    EXPECT_EQ(E_POINTER, m_convertor->ConvertParameters(nullptr, none.get(), &out));
}

TEST_F(ParameterConvertor, ArraysFromValuesArraysAndBuffers)
{
    const Field bytes{.name = L"Data", .isArray = true};
    // The array collects the values 1 and 2 and stops at the text, which goes to the first
    // optional parameter. The second one gets nothing and adds no value, hence two results from
    // three values.
    const Converted split =
        convert({bytes, kOptionalText, kOptionalText}, {_variant_t(1L), _variant_t(2L), _variant_t(L"abc")});
    ASSERT_EQ(2u, split.values.size()) << split.error;
    EXPECT_EQ((std::vector<_variant_t>{u4(1), u4(2)}), elements(split.values[0]));
    EXPECT_EQ(L"abc", text(split.values[1]));
    // With three numbers the array takes them all and both optional texts stay without a value.
    const Converted together =
        convert({bytes, kOptionalText, kOptionalText}, {_variant_t(1L), _variant_t(2L), _variant_t(3L)});
    ASSERT_EQ(1u, together.values.size());
    EXPECT_EQ(3u, elements(together.values[0]).size());

    // The array starts at index 3, and the converted one must keep that lower bound.
    const VariantArray given({_variant_t(L"5"), _variant_t(L"0x6")}, 3);
    _variant_t array;
    V_VT(&array) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&array) = given.get();
    long lower = -1;
    const Converted fromArray = convert({bytes}, {array});
    // The array still belongs to `given`. Without this reset the variant's destructor would
    // destroy it as well, and it would be freed twice.
    V_VT(&array) = VT_EMPTY;
    EXPECT_EQ((std::vector<_variant_t>{u4(5), u4(6)}), elements(fromArray.values.at(0), &lower));
    EXPECT_EQ(3, lower);

    const IKV_BufferPtr buffer = helpertest::create<IKV_BufferPtr>(L"CKavrelHelper7.BufferAccessor");
    // The buffer's address becomes the lower bound of the array: two bytes from 0x4000 on give the
    // indexes 0x4000 and 0x4001.
    buffer->Fill(0x4000, 2, 0x11);
    const Converted fromBuffer = convert({bytes}, {_variant_t(static_cast<IDispatch*>(buffer))});
    EXPECT_EQ(2u, elements(fromBuffer.values.at(0), &lower).size());
    EXPECT_EQ(0x4000, lower);
    buffer->Clear();
    EXPECT_EQ(L"Parameter is empty.", convert({bytes}, {_variant_t(static_cast<IDispatch*>(buffer))}).error);
    const IDispatchPtr notABuffer(static_cast<IDispatch*>(FakeDescription::make(kByte)));
    EXPECT_EQ(kNotSupported, convert({bytes}, {_variant_t(static_cast<IDispatch*>(notABuffer))}).hr);
    EXPECT_EQ(L"Invalid parameter value.Parameter 'Data' cannot be converted to array.",
              convert({bytes}, {_variant_t(true)}).error);
}

TEST_F(ParameterConvertor, ATextThatIsNoNumberNamesAnImageFile)
{
    // An Intel HEX image. The type 04 record sets the upper half of the address to 0001, so the
    // data record's offset 0010 means 0x10010. Its checksum makes the record's byte sum zero
    // modulo 256: 04+00+10+00+01+02+03+04 is 0x1E, and 0x100 - 0x1E = 0xE2.
    m_folder.write(L"image.hex", ":020000040001F9\r\n:0400100001020304E2\r\n:00000001FF\r\n");
    m_folder.write(L"empty.bin", "");
    const Field bytes{.name = L"Data", .isArray = true};
    long lower = 0;
    const Converted loaded = convert({bytes}, {_variant_t(m_folder.file(L"image.hex").c_str())});
    ASSERT_EQ(S_OK, loaded.hr) << loaded.error;
    // Bytes from a file stay VT_UI1, unlike listed values, which become VT_UI4; the expected
    // elements must therefore be unsigned char.
    EXPECT_EQ((std::vector<_variant_t>{_variant_t(static_cast<unsigned char>(1)), _variant_t(static_cast<unsigned char>(2)),
                                       _variant_t(static_cast<unsigned char>(3)), _variant_t(static_cast<unsigned char>(4))}),
              elements(loaded.values.at(0), &lower));
    EXPECT_EQ(0x10010, lower);

    // For an array of texts the path is itself a valid value, so it becomes the single element and
    // the file is not loaded.
    const Field texts{.name = L"Names", .type = 3, .isArray = true};
    EXPECT_EQ(m_folder.file(L"image.hex"),
              text(elements(convert({texts}, {_variant_t(m_folder.file(L"image.hex").c_str())}).values.at(0)).at(0)));

    EXPECT_EQ(L"Parameter is empty.Parameter 'Data' cannot be empty array.",
              convert({bytes}, {_variant_t(m_folder.file(L"empty.bin").c_str())}).error);
    // Once empty values are allowed, the same file converts and still delivers one value for the
    // parameter; at(0) would throw otherwise.
    const Field emptyAllowed{.name = L"Data", .isArray = true, .allowEmpty = true};
    EXPECT_EQ(0u, elements(convert({emptyAllowed}, {_variant_t(m_folder.file(L"empty.bin").c_str())}).values.at(0)).size());

    // The loader's code comes through unchanged, and the text gains the parameter's name and the
    // full path.
    const std::wstring missing = m_folder.file(L"missing.hex");
    const Converted failed = convert({bytes}, {_variant_t(missing.c_str())});
    EXPECT_EQ(static_cast<HRESULT>(0x80045803), failed.hr);
    EXPECT_EQ(L"File not found.\nParameter 'Data', file '" + missing + L"'.", failed.error);
}

} // namespace

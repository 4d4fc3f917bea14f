// The interpreter with Wine's VBScript engine: procedure calls, directives, script errors and
// host objects.
#include "ScriptTestSupport.h"

#include <activscp.h>

namespace {

using scripttest::InterpreterTest;
using scripttest::takeErrorInfo;

// A VARIANT array with the given lower bound.
class VariantArray {
public:
    // SafeArrayPutElement stores a copy of each VARIANT, so the list may go away afterwards. The
    // cast only satisfies its non-const parameter. The index starts at the lower bound, not at
    // zero.
    VariantArray(LONG lowerBound, std::initializer_list<CComVariant> values)
    {
        SAFEARRAYBOUND bound{static_cast<ULONG>(values.size()), lowerBound};
        m_array = SafeArrayCreate(VT_VARIANT, 1, &bound);
        LONG index = lowerBound;
        for (const CComVariant& value : values)
            SafeArrayPutElement(m_array, &index, const_cast<CComVariant*>(&value)), ++index;
    }
    // Destroying the array also clears the copies it holds, including their strings.
    ~VariantArray() { SafeArrayDestroy(m_array); }
    SAFEARRAY* get() const { return m_array; }

private:
    SAFEARRAY* m_array;
};

TEST_F(InterpreterTest, ExecuteMethodPassesArgumentsInArrayOrder)
{
    ASSERT_HRESULT_SUCCEEDED(addCode(L"Function Join3(a, b, c)\n Join3 = a & \"|\" & b & \"|\" & c\nEnd Function\n"
                                     L"Function NoArgs()\n NoArgs = \"none\"\nEnd Function\n"));
    // With lower bound 1 the valid indexes are 1 to 3, so an interpreter that counted from 0 would
    // fail here. The mixed types also show that a number arrives as a number and is joined as "2".
    const VariantArray three(1, {CComVariant(L"first"), CComVariant(2L), CComVariant(L"third")});
    CComVariant result;
    ASSERT_HRESULT_SUCCEEDED(interpreter->ExecuteMethod(module, CComBSTR(L"Join3"), three.get(), &result));
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_STREQ(result.bstrVal, L"first|2|third");
    // The caller's array still owns its values.
    CComVariant first;
    LONG index = 1;
    ASSERT_HRESULT_SUCCEEDED(SafeArrayGetElement(three.get(), &index, &first));
    EXPECT_STREQ(first.bstrVal, L"first");

    // An array without elements must work like a null one for a procedure that has no parameters.
    const VariantArray none(1, {});
    // An out parameter is written without regard to what it held, so the string of the previous
    // call is freed first.
    result.Clear();
    ASSERT_HRESULT_SUCCEEDED(interpreter->ExecuteMethod(module, CComBSTR(L"NoArgs"), none.get(), &result));
    EXPECT_STREQ(result.bstrVal, L"none");

    // One element of BSTR type: the array is refused for its element type, before the number of
    // arguments could matter.
    SAFEARRAYBOUND bound{1, 0};
    SAFEARRAY* texts = SafeArrayCreate(VT_BSTR, 1, &bound);
    EXPECT_EQ(interpreter->ExecuteMethod(module, CComBSTR(L"NoArgs"), texts, &result), E_FAIL);
    const scripttest::ErrorText error = takeErrorInfo();
    EXPECT_EQ(error.description, L"ExecuteMethod: SAFEARRAY parameters are not VARIANT types.");
    EXPECT_EQ(error.source, L"ScriptCore.ScriptInterpreter.1");
    SafeArrayDestroy(texts);
}

TEST_F(InterpreterTest, IncludesAreAddedInOrderBeforeTheBody)
{
    // The engine runs added code only when it starts, so the include expressions stand alone.
    const std::string folderText = folder.string() + "\\";
    // Dim stands only in this innermost file. The other files and the body use the same variable,
    // because all the pieces land in one module.
    writeFile(L"inner.vbs", "Dim trail\r\ntrail = trail & \"inner \"\r\n");
    // The argument of #include is a script expression, here two strings joined with &, and its
    // value is the path.
    writeFile(L"outer.vbs", "' a library that needs another\r\n#include \"" + folderText + "\" & \"inner.vbs\"\r\n"
                            "trail = trail & \"outer \"\r\n");
    writeFile(L"last.vbs", "trail = trail & \"last \"\r\n");
    const std::wstring folderWide = folder.wstring() + L"\\";
    // The doubled quotes in the #addCode argument are VBScript escapes: the expression evaluates
    // to the statement trail = trail & "added ", which is then added as code.
    const std::wstring code = L"\r\n' header\r\n#include \"" + folderWide + L"\" & \"outer.vbs\"\r\n"
                              L"   #include \"" + folderWide + L"last.vbs\"\r\n"
                              L"#addCode \"trail = trail & \"\"added \"\"\"\r\n"
                              L"trail = trail & \"body\"\r\n"
                              L"Function Report()\r\n Report = trail\r\nEnd Function\r\n";
    ASSERT_HRESULT_SUCCEEDED(addCode(code.c_str())) << takeErrorInfo().description;
    // The trail shows the order: outer.vbs first pulls in inner.vbs, then adds its own body, then
    // come last.vbs, the #addCode text and finally the body of the outermost code.
    EXPECT_EQ(call(L"Report"), L"inner outer last added body");
}

TEST_F(InterpreterTest, DirectiveFailuresNameTheirCause)
{
    const std::wstring missing = (folder / L"missing.vbs").wstring();
    // The file's only line includes its own path, so the second visit finds it already in the
    // chain.
    const std::wstring self = writeFile(L"self.vbs", "#include \"" + (folder / "self.vbs").string() + "\"\r\n");
    // An empty file is reported with the same text as a missing one.
    writeFile(L"empty.vbs", "");
    const struct {
        std::wstring code;
        std::wstring description;
    } cases[] = {
        {L"#Include \"x.vbs\"\nx = 1\n", L"Interpreter: Unknown preprocessor instruction: #Include"},
        {L"#include \"" + missing + L"\"\n", L"Interpreter: load_file: \n'" + missing + L"'"},
        {L"#include \"" + (folder / L"empty.vbs").wstring() + L"\"\n",
         L"Interpreter: load_file: \n'" + (folder / L"empty.vbs").wstring() + L"'"},
        {L"#include \"" + self + L"\"\n", L"Interpreter: #include: the file includes itself: '" + self + L"'"},
    };
    // Each row is a failure of its own on the same interpreter, so a failed AddCode must not spoil
    // the next one, for instance by leaving files in the chain.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(addCode(c.code.c_str()), E_FAIL);
        EXPECT_EQ(takeErrorInfo().description, c.description);
    }
}

TEST_F(InterpreterTest, DeepIncludeChainsAreRefused)
{
    // link0 includes link1, ... each a different file: the nesting limit stops the chain.
    for (int i = 0; i < 70; ++i) {
        // The files run from link0 to link69, and link70 does not exist. The limit of 64 must
        // strike before that, or the message would be the one for a file that cannot be loaded.
        const std::string next = (folder / ("link" + std::to_string(i + 1) + ".vbs")).string();
        writeFile((L"link" + std::to_wstring(i) + L".vbs").c_str(), "#include \"" + next + "\"\r\n");
    }
    const std::wstring first = (folder / L"link0.vbs").wstring();
    EXPECT_EQ(addCode((L"#include \"" + first + L"\"\r\n").c_str()), E_FAIL);
    EXPECT_EQ(takeErrorInfo().description, L"Interpreter: #include: too deeply nested (more than 64 levels).");
}

// Wine's engine gives no source line text and, for run-time errors, neither source nor
// description; the message then starts with the bare code (the full form is in
// ScriptErrorMessageTest).
TEST_F(InterpreterTest, ScriptErrorsCarryCodeAndPosition)
{
    // Comment lines ahead of the code do not count: the faulty line is line 1 of the code.
    const HRESULT syntax = addCode(L"' header\r\nDim a\r\nx = (1 +\r\n");
    EXPECT_HRESULT_FAILED(syntax);
    const scripttest::ErrorText compileError = takeErrorInfo();
    EXPECT_EQ(compileError.source, L"ScriptCore.ScriptInterpreter.1");
    EXPECT_EQ(compileError.description, L"Microsoft VBScript compilation error, Code: 0x80004005\nLine: 1, Char: 8");

    ASSERT_HRESULT_SUCCEEDED(addCode(L"Function Divide(n)\r\n  Divide = 1 / n\r\nEnd Function\r\n"));
    const VariantArray zero(0, {CComVariant(0L)});
    CComVariant result;
    // The run-time error's own code comes back as the HRESULT, not a general E_FAIL.
    EXPECT_EQ(interpreter->ExecuteMethod(module, CComBSTR(L"Divide"), zero.get(), &result), DISP_E_DIVBYZERO);
    EXPECT_EQ(takeErrorInfo().description, L"80020012\nLine: 1, Char: 2");
}

TEST_F(InterpreterTest, NamedItemsAreReachableFromScript)
{
    CLSID dictionaryClass;
    ASSERT_HRESULT_SUCCEEDED(CLSIDFromProgID(L"Scripting.Dictionary", &dictionaryClass));
    CComPtr<IDispatch> dictionary;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(dictionaryClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                              reinterpret_cast<void**>(&dictionary)));
    // The visible flag puts the name in the script's global scope, which is why Keep can write
    // Store without qualifying it.
    ASSERT_HRESULT_SUCCEEDED(interpreter->AddNamedItem(CComBSTR(L"Store"), SCRIPTITEM_ISVISIBLE, dictionary));
    // A second item of the same name is refused even for the same object, whereas "store" is
    // accepted below since names are compared by case.
    EXPECT_EQ(interpreter->AddNamedItem(CComBSTR(L"Store"), SCRIPTITEM_ISVISIBLE, dictionary), E_FAIL);
    EXPECT_EQ(takeErrorInfo().description, L"AddNamedItem: Item with same name already exists.");
    EXPECT_HRESULT_SUCCEEDED(interpreter->AddNamedItem(CComBSTR(L"store"), SCRIPTITEM_ISVISIBLE, dictionary));

    ASSERT_HRESULT_SUCCEEDED(addCode(L"Function Keep()\r\n Store.Add \"key\", 42\r\n Keep = Store.Count\r\n"
                                     L"End Function\r\n"));
    EXPECT_EQ(call(L"Keep"), L"1");
    // The host's own object holds what the script stored.
    LPOLESTR name = const_cast<LPOLESTR>(L"Count");
    DISPID countId = 0;
    // The count is read through the host's own pointer and not through the script, which proves
    // that the script worked on this object and not on a copy.
    ASSERT_HRESULT_SUCCEEDED(dictionary->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &countId));
    DISPPARAMS noArguments{};
    CComVariant count;
    ASSERT_HRESULT_SUCCEEDED(dictionary->Invoke(countId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                                &noArguments, &count, nullptr, nullptr));
    EXPECT_EQ(count.lVal, 1);
}

TEST_F(InterpreterTest, LifecycleAndCallsOutsideIt)
{
    // A second Create keeps the first engine, whatever the language.
    ASSERT_HRESULT_SUCCEEDED(addCode(L"Function One()\r\n One = 1\r\nEnd Function\r\n"));
    // The unknown language would fail if it were looked up, so S_OK shows that a running engine
    // ends Create early.
    EXPECT_EQ(interpreter->Create(CComBSTR(L"NoSuchLanguage")), S_OK);
    EXPECT_EQ(call(L"One"), L"1");
    // Null and empty text both succeed.
    EXPECT_EQ(interpreter->ExecuteCode(nullptr, nullptr), S_OK);
    EXPECT_EQ(interpreter->ExecuteCode(nullptr, CComBSTR(L"")), S_OK);

    ASSERT_EQ(interpreter->Close(), S_OK);
    EXPECT_EQ(interpreter->Close(), S_OK);
    CComVariant outcome;
    // The calls run while the table is being built, in the order of its rows, before the loop
    // starts. The loop can therefore check only the return values, and a description serves there
    // to name the row that failed.
    const struct {
        HRESULT hr;
        const wchar_t* description;
    } closed[] = {
        {interpreter->AddModule(module), L"AddModule: Interpreter has not been initialized"},
        {addCode(L"x = 1"), L"add_plain_code: Interpreter has not been initialized."},
        {addCode(L"#include \"a\""), L"evaluate_expression: Interpreter has not been initialized."},
        {interpreter->ExecuteMethod(module, CComBSTR(L"One"), nullptr, &outcome),
         L"ExecuteMethod: script site not initialized."},
        {interpreter->AddNamedItem(CComBSTR(L"x"), 0, interpreter), L"AddNamedItem: Script Site Not Initialized."},
        {interpreter->ExecuteCode(nullptr, CComBSTR(L"x")), L"ExecuteCode: The interpreter has not been initialized."},
    };
    for (const auto& c : closed) {
        EXPECT_EQ(c.hr, E_FAIL) << c.description;
    }
    // Only the last call's error information is left on the thread.
    EXPECT_EQ(takeErrorInfo().description, closed[5].description);
    // A header with only blank and comment lines needs no engine, so it succeeds even on a closed
    // interpreter.
    EXPECT_EQ(addCode(L"\r\n' nothing to add\r\n"), S_OK);

    // With the engine gone, the language is looked up again, and the name that was ignored above
    // now fails.
    EXPECT_EQ(interpreter->Create(CComBSTR(L"NoSuchLanguage")), CO_E_CLASSSTRING);
    EXPECT_EQ(takeErrorInfo().description, L"Create: Unknown scripting language.");
}

TEST_F(InterpreterTest, ExecuteCodeRunsTextAsItIs)
{
    // Not preprocessed: the comment line counts.
    EXPECT_HRESULT_FAILED(interpreter->ExecuteCode(nullptr, CComBSTR(L"' c\r\nDim a\r\nx = (1 +\r\n")));
    EXPECT_EQ(takeErrorInfo().description, L"Microsoft VBScript compilation error, Code: 0x80004005\nLine: 2, Char: 8");
    EXPECT_EQ(interpreter->ExecuteCode(nullptr, CComBSTR(L"Dim g\r\ng = 6 * 7\r\n")), S_OK);
}

} // namespace

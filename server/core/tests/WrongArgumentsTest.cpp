// Wrong-typed arguments over the object model's methods, late-bound as a script passes them,
// against CKavrel.exe in its own process: the server's own objects where another interface is
// expected, a foreign object, numbers, texts, arrays, each also by reference, and now and then
// an argument too few. Every call must fail or answer; afterwards, with everything released, the
// server leaves on idle: no failed call kept a reference. The run is seeded, so a failure repeats.
#include "CKavrel7.h"
#include "CKavrelExe7.h"
#include "ServerTestSupport.h"

#include <ErrorInfoHook.h>

#include <atlbase.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Classifies parameters and test values alike. No test value is of kind anything; it marks
// parameters for which no value counts as wrong.
enum class Kind { object, number, text, array, anything };

struct Parameter {
    Kind kind = Kind::anything;
    IID iid = IID_NULL; // of an interface parameter
};

// A property's getter and setter are separate entries under the same name, told apart by
// invokeKind.
struct Member {
    std::wstring name;
    INVOKEKIND invokeKind;
    std::vector<Parameter> parameters; // the [in] ones, in order
};

Kind kindOf(ITypeInfo* info, const TYPEDESC& type, IID& iid)
{
    // Sorts a type library type into a Kind. An interface parameter appears as VT_PTR to
    // VT_USERDEFINED and has to be looked up through its type info; a VARIANT, or a user-defined
    // type passed by value, falls through to anything.
    switch (type.vt) {
    case VT_BSTR:
        return Kind::text;
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT: case VT_UI1: case VT_UI2: case VT_UI4:
    case VT_UI8: case VT_UINT: case VT_R4: case VT_R8: case VT_BOOL: case VT_CY: case VT_DATE:
        return Kind::number;
    case VT_SAFEARRAY:
        return Kind::array;
    case VT_PTR:
        if (type.lptdesc && type.lptdesc->vt == VT_USERDEFINED) {
            CComPtr<ITypeInfo> referenced;
            TYPEATTR* attributes = nullptr;
            if (SUCCEEDED(info->GetRefTypeInfo(type.lptdesc->hreftype, &referenced)) &&
                SUCCEEDED(referenced->GetTypeAttr(&attributes))) {
                // The GUID and the type kind are copied out first, because attributes is no longer
                // valid after ReleaseTypeAttr. A pointer to a record or an alias also resolves but
                // is no interface, so it ends as anything.
                iid = attributes->guid;
                const bool isInterface =
                    attributes->typekind == TKIND_INTERFACE || attributes->typekind == TKIND_DISPATCH;
                referenced->ReleaseTypeAttr(attributes);
                if (isInterface)
                    return Kind::object;
            }
        }
        return Kind::anything;
    default:
        return Kind::anything;
    }
}

// The members of the library's interfaces that `object` offers, with at least one [in]
// parameter and no [out] one besides the result.
void addMembers(IUnknown* object, ITypeLib* library, std::vector<Member>& members)
{
    for (UINT index = 0; index < library->GetTypeInfoCount(); ++index) {
        CComPtr<ITypeInfo> info;
        TYPEATTR* attributes = nullptr;
        if (FAILED(library->GetTypeInfo(index, &info)) || FAILED(info->GetTypeAttr(&attributes)))
            continue;
        // QueryInterface on the live object decides whether the interface is offered; the
        // reference it gives is dropped at once by the smart pointer. IDispatch itself is skipped,
        // so its own methods are not called as members.
        const bool offered = (attributes->typekind == TKIND_DISPATCH || attributes->typekind == TKIND_INTERFACE) &&
                             attributes->guid != IID_IDispatch && [&] {
                                 CComPtr<IUnknown> asked;
                                 return SUCCEEDED(object->QueryInterface(attributes->guid,
                                                                         reinterpret_cast<void**>(&asked)));
                             }();
        // Read before the attributes are released, since the loop below still needs the count.
        const UINT functions = attributes->cFuncs;
        info->ReleaseTypeAttr(attributes);
        for (UINT f = 0; offered && f < functions; ++f) {
            FUNCDESC* function = nullptr;
            if (FAILED(info->GetFuncDesc(f, &function)))
                continue;
            Member member{L"", function->invkind, {}};
            // Restricted functions are not meant for scripts and are left out.
            bool usable = !(function->wFuncFlags & FUNCFLAG_FRESTRICTED);
            for (SHORT p = 0; p < function->cParams; ++p) {
                const ELEMDESC& parameter = function->lprgelemdescParam[p];
                const USHORT flags = parameter.paramdesc.wParamFlags;
                // This test has to come before the one for [out]: a result is marked both [out]
                // and [retval], and would otherwise make its member unusable.
                if (flags & PARAMFLAG_FRETVAL)
                    continue;
                if (flags & PARAMFLAG_FOUT)
                    usable = false;
                Parameter described;
                described.kind = kindOf(info, parameter.tdesc, described.iid);
                member.parameters.push_back(described);
            }
            CComBSTR name;
            // A member without [in] parameters is dropped, as there is nothing wrong to pass to
            // it.
            if (usable && !member.parameters.empty() &&
                SUCCEEDED(info->GetDocumentation(function->memid, &name, nullptr, nullptr, nullptr)))
                members.push_back({std::wstring(name), member.invokeKind, member.parameters});
            info->ReleaseFuncDesc(function);
        }
    }
}

CComVariant arrayValue(std::initializer_list<CComVariant> elements)
{
    // Builds a VARIANT array from the elements; an empty list gives an array of length zero.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(elements.size()));
    LONG index = 0;
    for (const CComVariant& element : elements) {
        // SafeArrayPutElement stores a copy, with its own reference for an object, so the elements
        // in the list stay valid and are released separately.
        SafeArrayPutElement(array, &index, const_cast<CComVariant*>(&element));
        ++index;
    }
    CComVariant value;
    // From here the variant owns the array and destroys it, with the references in it, when it is
    // cleared.
    V_VT(&value) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&value) = array;
    return value;
}

// wrongFor goes by the kind written next to the variant, not by the variant's own type.
struct Value {
    CComVariant variant;
    Kind kind;
};

bool offers(const Value& value, const IID& iid)
{
    // The kind is checked first, because V_UNKNOWN reads a union that holds a pointer to an
    // interface only for objects. A null object offers nothing.
    if (value.kind != Kind::object || !V_UNKNOWN(&value.variant))
        return false;
    CComPtr<IUnknown> asked;
    return SUCCEEDED(V_UNKNOWN(&value.variant)->QueryInterface(iid, reinterpret_cast<void**>(&asked)));
}

// A value that the parameter cannot take; none for a parameter that takes anything.
bool wrongFor(const Value& value, const Parameter& parameter)
{
    switch (parameter.kind) {
    case Kind::object:
        // A null object is not wrong for an interface parameter, but a number is, and so is a live
        // object that refuses the interface. The dictionary, for example, is wrong wherever it
        // does not offer the interface asked for.
        return value.kind != Kind::object || (V_UNKNOWN(&value.variant) && !offers(value, parameter.iid));
    case Kind::number:
        // Text is wrong for a number only if it starts with x: "12" can be converted, "x" cannot.
        return value.kind == Kind::object || value.kind == Kind::array ||
               (value.kind == Kind::text && V_BSTR(&value.variant)[0] == L'x');
    case Kind::text:
        // Numbers are not listed, since a number can be converted to text.
        return value.kind == Kind::object || value.kind == Kind::array;
    case Kind::array:
        return value.kind != Kind::array;
    case Kind::anything:
        return false;
    }
    return false;
}

// Counts only the calls that reached Invoke; members that call() skips are in neither number.
struct Tally {
    int calls = 0;
    int failed = 0;
};

class WrongArguments : public ::testing::Test {
protected:
    // With no older server left, the activation in the test starts a new one, and the process
    // whose exit is checked has served no earlier test.
    void SetUp() override { servertest::waitUntilNoServerRuns(); }

    // Calls `member` of `target` with arguments drawn from `values`, at least one wrong.
    void call(IDispatch* target, const Member& member, const std::vector<Value>& values, std::mt19937& random,
              Tally& tally)
    {
        // Looks the member up by name as a script would. A name that the object's IDispatch does
        // not know is skipped without being counted.
        LPOLESTR names[] = {const_cast<LPOLESTR>(member.name.c_str())};
        DISPID id = 0;
        if (FAILED(target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
            return;
        std::vector<CComVariant> chosen;
        bool anyWrong = false;
        for (const Parameter& parameter : member.parameters) {
            std::vector<size_t> wrong;
            for (size_t i = 0; i < values.size(); ++i)
                if (wrongFor(values[i], parameter))
                    wrong.push_back(i);
            // A wrong value is taken half the time, and always for the last parameter if none was
            // wrong before. For an (object, anything) member the last parameter has no wrong
            // values, so the pair may still come out with nothing wrong.
            const bool takeWrong = !wrong.empty() && (random() % 2 == 0 || (!anyWrong && &parameter == &member.parameters.back()));
            const size_t pick = takeWrong ? wrong[random() % wrong.size()] : random() % values.size();
            // A free draw can hit a wrong value too, so the picked value is tested, not takeWrong.
            anyWrong = anyWrong || wrongFor(values[pick], parameter);
            chosen.push_back(values[pick].variant);
        }
        // With nothing wrong in the arguments the call would be an ordinary one, so it is not
        // made.
        if (!anyWrong)
            return;
        // One call in eight loses its last argument, even if that was the only wrong one; the
        // missing argument then takes its place.
        if (random() % 8 == 0)
            chosen.pop_back(); // an argument too few
        // Last to first; a script passes its variables by reference.
        std::vector<VARIANTARG> arguments;
        // The arguments are plain copies without references of their own. chosen owns the values,
        // so it must outlive Invoke and must not grow once pointers into it are taken.
        for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
            VARIANTARG argument = *it;
            if (random() % 2 == 0) {
                V_VT(&argument) = VT_BYREF | VT_VARIANT;
                V_VARIANTREF(&argument) = &*it;
            }
            arguments.push_back(argument);
        }
        // A property put has to name its new value with DISPID_PROPERTYPUT. Named arguments come
        // first, and the reversed order already puts the new value there: (index, value) becomes
        // value, index with one named argument.
        DISPID putId = DISPID_PROPERTYPUT;
        const bool put = member.invokeKind == INVOKE_PROPERTYPUT || member.invokeKind == INVOKE_PROPERTYPUTREF;
        DISPPARAMS params{arguments.data(), put ? &putId : nullptr, static_cast<UINT>(arguments.size()), put ? 1u : 0u};
        // Methods and getters are called with both flags, as a script does when its syntax does
        // not tell one from the other.
        const WORD flags = member.invokeKind == INVOKE_PROPERTYPUT      ? DISPATCH_PROPERTYPUT
                           : member.invokeKind == INVOKE_PROPERTYPUTREF ? DISPATCH_PROPERTYPUTREF
                                                                        : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
        // Owns whatever the call returns and releases it when this method ends; a returned object
        // would otherwise keep the server alive.
        CComVariant result;
        EXCEPINFO exception{};
        UINT argumentError = 0;
        const HRESULT hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result, &exception,
                                          &argumentError);
        // The strings in the exception belong to the caller. Those that were not filled in are
        // still null, which SysFreeString accepts.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        ++tally.calls;
        tally.failed += FAILED(hr) ? 1 : 0;
    }
};

TEST_F(WrongArguments, FailedCallsKeepNoReferenceAndTheServerLeavesWhenIdle)
{
    // Declared outside the block because the wait for the server's exit comes after everything in
    // the block has been released.
    HANDLE server = nullptr;
    Tally tally;
    size_t memberCount = 0;
    {
        // Declared first and so destroyed last: the interface pointers below are released while
        // COM is still initialised.
        comsupp::ScopedComInit com(COINIT_MULTITHREADED);
        CComPtr<ITypeLib> model, own;
        // Both libraries are found through the registry, so the server has to be registered before
        // this test runs.
        ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_CKavrel7, 1, 0, LOCALE_NEUTRAL, &model));
        ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_CKavrelExe7, 1, 0, LOCALE_NEUTRAL, &own));

        CComPtr<IKV_CKavrel> app;
        ASSERT_EQ(S_OK, app.CoCreateInstance(CLSID_CKavrelApp, nullptr, CLSCTX_LOCAL_SERVER));
        // Taken while app keeps the server alive. The handle only refers to the process and does
        // not count as a client.
        server = servertest::openNewestServer();
        ASSERT_TRUE(server);
        LONG version = 0;
        ASSERT_EQ(S_OK, app->get_Version(&version));
        CComPtr<IKV_ProjectRepository> repository;
        ASSERT_EQ(S_OK, app->GetRepository(version, &repository));
        CComPtr<IKV_Project> project;
        ASSERT_EQ(S_OK, repository->CreateProject(&project));
        SAFEARRAY* found = nullptr;
        // An empty filter array. The new project has to yield at least one component, or reading
        // element 0 below fails the test.
        SAFEARRAY* noFilter = SafeArrayCreateVector(VT_VARIANT, 0, 0);
        ASSERT_EQ(S_OK, project->FindElectronicComponents(noFilter, &found));
        SafeArrayDestroy(noFilter);
        CComVariant pcValue;
        LONG first = 0;
        // SafeArrayGetElement copies the element with its own reference, so the component stays
        // valid after the array is destroyed.
        ASSERT_EQ(S_OK, SafeArrayGetElement(found, &first, &pcValue));
        SafeArrayDestroy(found);
        CComQIPtr<IKV_ElectronicComponent> pc(V_DISPATCH(&pcValue));
        ASSERT_TRUE(pc);
        SAFEARRAY* features = nullptr;
        ASSERT_EQ(S_OK, pc->GetFeatures(&features));
        CComVariant featureValue;
        ASSERT_EQ(S_OK, SafeArrayGetElement(features, &first, &featureValue));
        SafeArrayDestroy(features);
        CComPtr<IDispatch> dictionary;
        ASSERT_EQ(S_OK, dictionary.CoCreateInstance(L"Scripting.Dictionary"));

        // The pool that all calls draw from. The null object is wrong for number, text and array
        // parameters but not for interface ones. The values hold references to server objects, one
        // of them inside an array, so they must go with the block before the idle wait.
        const std::vector<Value> values{
            {CComVariant(app.p), Kind::object},          {CComVariant(repository.p), Kind::object},
            {CComVariant(project.p), Kind::object},      {pcValue, Kind::object},
            {featureValue, Kind::object},                {CComVariant(dictionary.p), Kind::object},
            {CComVariant(static_cast<IDispatch*>(nullptr)), Kind::object},
            {CComVariant(0L), Kind::number},             {CComVariant(-7L), Kind::number},
            {CComVariant(2.5), Kind::number},            {CComVariant(true), Kind::number},
            {CComVariant(L"x"), Kind::text},             {CComVariant(L""), Kind::text},
            {CComVariant(L"12"), Kind::text},            {arrayValue({CComVariant(1L), CComVariant(L"a")}), Kind::array},
            {arrayValue({}), Kind::array},               {arrayValue({CComVariant(app.p)}), Kind::array},
        };
        // These are borrowed pointers; the smart pointers and variants above keep the objects
        // alive.
        const struct {
            const char* name;
            IDispatch* object;
        } targets[] = {{"app", app},
                       {"repository", repository},
                       {"project", project},
                       {"PC component", V_DISPATCH(&pcValue)},
                       {"PC connector", V_DISPATCH(&featureValue)}};
        // The standard fixes the sequence of mt19937, and call() uses plain remainders, as
        // distributions may differ between libraries. Each draw shifts the later ones, so a change
        // to the values or to the order of members changes the whole run.
        std::mt19937 random(114);
        for (const auto& target : targets) {
            // Collected anew for each target, because the interfaces offered differ. Duplicates
            // are not removed: a member found through two offered interfaces is called twice in
            // each round.
            std::vector<Member> members;
            addMembers(target.object, model, members);
            addMembers(target.object, own, members);
            memberCount += members.size();
            for (int round = 0; round < 6; ++round)
                for (const Member& member : members)
                    call(target.object, member, values, random, tally);
        }
        // The named failures of the issue, as a script makes them.
        for (const wchar_t* name : {L"AddTransactionCallback", L"CreateElectronicComponent",
                                    L"RemoveElectronicComponent"}) {
            // Copying character by character is enough here, as the names are plain ASCII.
            SCOPED_TRACE(std::string(name, name + wcslen(name)));
            // The application is a live object but not of a type these methods accept. It is
            // passed as a reference to a variant, so the server has to look through the reference
            // before it can ask for the interface.
            CComVariant argument(app.p);
            VARIANTARG byReference;
            V_VT(&byReference) = VT_BYREF | VT_VARIANT;
            V_VARIANTREF(&byReference) = &argument;
            LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
            DISPID id = 0;
            ASSERT_EQ(S_OK, CComQIPtr<IDispatch>(project)->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
            DISPPARAMS params{&byReference, nullptr, 1, 0};
            CComVariant result;
            // Here the exact error is checked, whereas the random calls only count failures.
            EXPECT_EQ(E_NOINTERFACE, CComQIPtr<IDispatch>(project)->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT,
                                                                          DISPATCH_METHOD, &params, &result,
                                                                          nullptr, nullptr));
        }
    }
    std::printf("%d calls over %zu members of 5 objects, %d failed\n", tally.calls, memberCount, tally.failed);
    // Guards against an empty run: if no members were found, nothing would be called and the idle
    // check alone would prove little.
    EXPECT_GT(tally.calls, 300);
    // More than three quarters must fail, not all, since a member may still answer. In whole
    // numbers, 301 calls give 903 / 4 = 225, so at least 226 have to fail.
    EXPECT_GT(tally.failed, tally.calls * 3 / 4);
    // The idle time is 5 s from the last release.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(server, 30000)) << "the server still runs: a reference was kept";
    CloseHandle(server);
}

} // namespace

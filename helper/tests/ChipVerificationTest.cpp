// ProjectSettings' chip verification over a project of this process: the project's first chip
// asks a test "VerifyChip" feature that detects a chip of a set name; the fixture chip database
// names the expected chip.
#include "CKavrelHelper7.h"
#include "DatabaseEntry.h"
#include "VodTestSupport.h"

#include "objects/ObjectsTestSupport.h"
#include "objects/ServerObjectFakes.h"
#include "project/ConnectFakes.h"
#include "project/ProjectTestSupport.h"

#include "features/FeatureImp.h"
#include "MultiDispatch.h"

// Checks which text and result chip verification reports, and whether it connects the project to
// get them. A global environment first writes a small chip database with one chip, chipA, whose
// name is "ChipA". The fixture then creates a project, puts a test feature on its first component,
// and adds further chips on request, with or without a feature that pretends to detect a chip.
// verify() makes the call and collects its outcome, while counters on the features show whether
// they were connected or asked.
_COM_SMARTPTR_TYPEDEF(IProjectSettings3, IID_IProjectSettings3);

namespace {

// Cuts each character to one byte, which is enough for showing ASCII texts in failure messages.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Takes the length from the BSTR, so embedded null characters survive, and reads a null BSTR as
// empty. The caller keeps ownership and frees it.
std::wstring textOf(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

// Returns a null pointer when the class is not registered or cannot be created; SetUp checks for
// that before a test uses it.
IProjectSettings3Ptr createProjectSettings()
{
    CLSID clsid;
    IProjectSettings3Ptr created;
    if (SUCCEEDED(CLSIDFromProgID(L"CKavrelHelper7.ProjectSettings", &clsid)))
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IProjectSettings3, reinterpret_cast<void**>(&created));
    return created;
}

std::wstring errorText()
{
    IErrorInfo* info = nullptr;
    // GetErrorInfo also clears the thread's error object, so a second call would find nothing.
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return L"";
    BSTR text = nullptr;
    info->GetDescription(&text);
    info->Release();
    return static_cast<const wchar_t*>(_bstr_t(text, false));
}

class ChipDatabase : public testing::Environment {
public:
    // GoogleTest runs this once before the first test, so the database file and the folder
    // variable are in place before a project looks up a chip.
    void SetUp() override
    {
        auto* appData = new cmn::testing::TempFolder; // kept: the database stays mapped
        const std::string repository = appData->file("Repository");
        CreateDirectoryA(repository.c_str(), nullptr);
        vod::testing::writeFile(repository + "\\verify.xml", vod::testing::database("DbVerify", R"(
            <object uid="chipA"><property name="ObjectType">ElectronicComponent</property>
              <property name="Name">ChipA</property></object>
            )"));
        _putenv_s("KAVREL_APPDATA_FOLDER", appData->path().c_str());
    }
};

// Initialized at program start, since an environment has to be registered before the tests run.
// GoogleTest owns and deletes the object.
testing::Environment* const chipDatabase = testing::AddGlobalTestEnvironment(new ChipDatabase);

// A "VerifyChip" feature that detects the chip named by its "Detected" property.
class ATL_NO_VTABLE VerifyFeature
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<VerifyFeature, CKavrel::FeatureImp, IKV_VerifyChip>,
      public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(VerifyFeature)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_VerifyChip)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(VerifyFeature)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_VerifyChip, IID_IKV_VerifyChip, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override
    {
        setConnected(true);
        return S_OK;
    }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    // A wrong chip is not a failed call: the method returns S_OK, reports the mismatch through
    // match and leaves the reason for get_LastMessage. An earlier message is cleared when the chip
    // is right.
    STDMETHODIMP Verify(IKV_Transaction*, IKV_DatabaseObject* expected, VARIANT_BOOL* match) override
    {
        ++verifications;
        BSTR name = nullptr;
        expected->GetProperty(_bstr_t(L"Name"), &name);
        // The false attaches the returned BSTR instead of copying it, so the temporary frees it.
        const std::wstring expectedName = static_cast<const wchar_t*>(_bstr_t(name, false));
        const std::wstring detected = property(L"Detected");
        *match = detected == expectedName ? VARIANT_TRUE : VARIANT_FALSE;
        m_message = *match ? L"" : L"Expecting chip '" + expectedName + L"' but detected '" + detected + L"'.";
        return S_OK;
    }
    STDMETHODIMP get_LastMessage(BSTR* message) override
    {
        *message = SysAllocString(m_message.c_str());
        return S_OK;
    }

    // Lets the tests tell "not asked" from "asked and agreed", which can both give result 0.
    int verifications = 0;

private:
    // A property that is missing or null reads as empty text. Both returns in the lambda have to
    // be std::wstring, or its return type could not be deduced.
    std::wstring property(const wchar_t* name)
    {
        return withProperties([&](kcl::PropertyHelper& bag) {
            if (!bag.hasProperty(name))
                return std::wstring();
            const _bstr_t value = bag.getProperty(name);
            return std::wstring(static_cast<const wchar_t*>(value) ? static_cast<const wchar_t*>(value) : L"");
        });
    }
    std::wstring m_message;
};

class ChipVerification : public servertest::ObjectsTest {
protected:
    void SetUp() override
    {
        // Comes before the project is used because add() creates its feature by the name
        // "TestFeature".
        connecttest::registerTestCreationStrings();
        ASSERT_TRUE(m_settings);
        ASSERT_EQ(S_OK, m_repository->CreateProject(&m_project));
        pcFeature = add(projecttest::componentsOf(m_project).front(), L"Link");
    }
    // Runs even when SetUp stopped at a failed ASSERT, hence the null check. It also disconnects
    // the project that one test leaves connected on purpose.
    void TearDown() override
    {
        if (m_project)
            m_project->Disconnect();
    }

    IKV_ElectronicComponentFeaturePtr add(const IKV_ElectronicComponentPtr& component, const wchar_t* uid)
    {
        IDispatchPtr created;
        EXPECT_EQ(S_OK, m_project->CreateObject(_bstr_t(L"TestFeature"), &created));
        const IKV_ElectronicComponentFeaturePtr feature(created);
        feature->put_Uid(_bstr_t(uid));
        EXPECT_EQ(S_OK, servertest::addFeature(component, feature));
        return feature;
    }
    // A chip "Scaler" expecting chipA, with a "VerifyChip" feature detecting `detected`.
    IKV_ElectronicComponentPtr chip(const wchar_t* detected, bool withVerifier = true)
    {
        IKV_ElectronicComponentPtr component;
        EXPECT_EQ(S_OK, m_project->CreateElectronicComponent(
                            streamtest::DatabaseObject(L"chipA").property(L"Name", L"Scaler").object(), &component))
            << narrow(errorText());
        IKV_PropertiesPtr(component)->SetProperty(_bstr_t(L"Name"), _bstr_t(L"Scaler"));
        // The UID leads to the database entry, whose name "ChipA" is what the verifier is told to
        // expect; the component's own name "Scaler" appears only in messages about it.
        IKV_PropertiesPtr(component)->SetProperty(_bstr_t(L"UID"), _bstr_t(L"chipA"));
        if (withVerifier) {
            ATL::CComObject<VerifyFeature>* created = nullptr;
            // CreateInstance returns the object with a reference count of 0; the smart pointer on
            // the next line takes the first reference.
            ATL::CComObject<VerifyFeature>::CreateInstance(&created);
            const IKV_ElectronicComponentFeaturePtr feature(created->GetUnknown());
            feature->put_Uid(_bstr_t(L"verify"));
            IKV_PropertiesPtr(feature)->SetProperty(_bstr_t(L"Name"), _bstr_t(L"VerifyChip"));
            IKV_PropertiesPtr(feature)->SetProperty(_bstr_t(L"Detected"), _bstr_t(detected));
            EXPECT_EQ(S_OK, servertest::addFeature(component, feature));
            // A plain pointer without a reference of its own: it is valid as long as the component
            // keeps the feature.
            verifier = created;
        }
        return component;
    }
    struct Outcome {
        HRESULT hr;
        long result;
        std::wstring message;
    };
    Outcome verify(IKV_ElectronicComponent* component = nullptr)
    {
        // The 99 is neither of the results the tests expect, so a call that does not write its
        // result is noticed.
        Outcome outcome{E_FAIL, 99, L""};
        // A null component asks for the chips of the whole project.
        outcome.hr = m_settings->VerifyChip(component, m_project, &outcome.result);
        BSTR text = nullptr;
        m_settings->get_LastMessage(&text);
        outcome.message = textOf(text);
        SysFreeString(text);
        return outcome;
    }
    bool connected()
    {
        // Starts as true so that a call that writes nothing fails the checks for a disconnected
        // project.
        VARIANT_BOOL value = VARIANT_TRUE;
        m_project->IsConnected(&value);
        return value == VARIANT_TRUE;
    }

    IProjectSettings3Ptr m_settings = createProjectSettings();
    IKV_ProjectRepositoryPtr m_repository = projecttest::localRepository();
    IKV_ProjectPtr m_project;
    IKV_ElectronicComponentFeaturePtr pcFeature;
    ATL::CComObject<VerifyFeature>* verifier = nullptr;
};

TEST_F(ChipVerification, OnlyThePcComponentLeavesNothingToVerify)
{
    const Outcome outcome = verify();
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.message, L"no chips found to verify in current project");
    // With nothing to verify, the project is not even connected for a moment.
    EXPECT_EQ(connecttest::TestFeature::of(pcFeature).connectCalls, 0);
}

TEST_F(ChipVerification, AChipWithoutAVerifierIsNeverConnected)
{
    // No verifier is added, so the pointer verifier stays null and must not be used in this test.
    chip(L"", false);
    const Outcome outcome = verify();
    EXPECT_EQ(outcome.hr, S_OK) << narrow(errorText());
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.message, L"chip Scaler cannot be verified");
    EXPECT_EQ(connecttest::TestFeature::of(pcFeature).connectCalls, 0);
}

TEST_F(ChipVerification, TheRightChipPassesAndAWrongOneFails)
{
    const IKV_ElectronicComponentPtr component = chip(L"ChipA");

    Outcome outcome = verify(component);
    EXPECT_EQ(outcome.hr, S_OK) << narrow(errorText());
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.message, L"");
    EXPECT_EQ(verifier->verifications, 1);
    EXPECT_FALSE(connected()) << "disconnected after the check";

    // The same feature now reports another chip. The second call names no component, so both ways
    // of calling reach the verifier.
    IKV_PropertiesPtr(verifier->GetUnknown())->SetProperty(_bstr_t(L"Detected"), _bstr_t(L"ChipB"));
    outcome = verify();
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.message, L"Expecting chip 'ChipA' but detected 'ChipB'.");
    EXPECT_FALSE(connected());
}

TEST_F(ChipVerification, AConnectedProjectIsLeftAlone)
{
    // The detected chip is wrong on purpose: if the verification ran after all, the result would
    // be -1 and not 0.
    chip(L"ChipB");
    ASSERT_EQ(m_project->Connect(), S_OK);
    const Outcome outcome = verify();
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.message, L"Project is already connected - no need to verify chip");
    EXPECT_EQ(verifier->verifications, 0);
    EXPECT_TRUE(connected());
}

TEST_F(ChipVerification, AFailingConnectIsTheOutcomesText)
{
    chip(L"ChipA");
    // The detected chip would be right, so only the refused connection can cause the failure.
    IKV_PropertiesPtr(pcFeature)->SetProperty(_bstr_t(L"Refuse"), _bstr_t(L"abort"));
    const Outcome outcome = verify();
    // The refusal is reported in result and message, while the call itself succeeds.
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_EQ(outcome.result, -1);
    EXPECT_NE(outcome.message.find(L"Failed to connect: "), std::wstring::npos) << narrow(outcome.message);
    // The verifier is not asked once connecting has failed.
    EXPECT_EQ(verifier->verifications, 0);
    EXPECT_FALSE(connected());
}

} // namespace

// ProjectSettings through COM against CKavrel.exe's repository: new projects, a project saved to
// a connection settings file and opened again, the reader's refusals leaving no project, the
// save's refusals leaving the old file, and the load dialog cancelled.
#include "HelperTestSupport.h"

#include <KavrelUtil/ObjectModel.h>
#include <atlcom.h>
#include <kcl/ByteArray.h>

#include <atomic>
#include <thread>

// Defines IProjectSettings3Ptr, the smart pointer that the fixture keeps its object in; releasing
// the interface is then automatic.
_COM_SMARTPTR_TYPEDEF(IProjectSettings3, IID_IProjectSettings3);

namespace {

using helpertest::takeError;

// The cast is needed because 0x8004120A does not fit a signed 32-bit HRESULT as a positive number;
// the result is negative, so FAILED() is true for it.
constexpr HRESULT kCanceled = static_cast<HRESULT>(0x8004120A);

// Cuts each wide character down to one char, so only ASCII text comes through unchanged. That is
// enough for failure messages and for the plain folder path used below.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

std::string bytesOf(SAFEARRAY* array)
{
    if (!array)
        return "<none>";
    const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(array);
    SafeArrayDestroy(array);
    // The length is passed explicitly so that NUL bytes inside a document count in comparisons.
    // The array is already destroyed here, so the buffer must not depend on its memory.
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

// The project's two documents as its Save returns them.
std::pair<std::string, std::string> documentsOf(const IKV_ProjectPtr& project)
{
    SAFEARRAY* content = nullptr;
    SAFEARRAY* user = nullptr;
    EXPECT_EQ(project->Save(&content, &user), S_OK);
    return {bytesOf(content), bytesOf(user)};
}

std::wstring propertyOf(const IKV_ProjectPtr& project, const wchar_t* name)
{
    BSTR value = nullptr;
    if (FAILED(IKV_PropertiesPtr(project)->GetProperty(_bstr_t(name), &value)))
        return L"<none>";
    // The false argument attaches the BSTR instead of copying it, so the temporary frees it once
    // the returned string has been built.
    return static_cast<const wchar_t*>(_bstr_t(value, false));
}

// Counts what the repository lists at this moment. The number can include projects from elsewhere,
// so compare it with an earlier count and not with a fixed value.
long projectCount()
{
    SAFEARRAY* projects = nullptr;
    EXPECT_EQ(KavrelUtil::GetRepository(0x06030000)->GetProjects(&projects), S_OK);
    const helpertest::VariantArray held(projects);
    return held.count();
}

// Gives each test its own settings object and scratch folder. ComTest, being the base, is
// constructed before these members and destroyed after them, so the interface pointer is released
// while the base still exists.
class ProjectSettings : public helpertest::ComTest {
protected:
    IKV_ProjectPtr newProject()
    {
        IKV_ProjectPtr project;
        // A failure is recorded but does not stop the test, and a null pointer comes back; callers
        // that go on to use the project assert on it first. The streamed takeError() runs only
        // when the check fails.
        EXPECT_EQ(m_settings->CreateProject(0, &project), S_OK) << narrow(takeError().description);
        return project;
    }

    IProjectSettings3Ptr m_settings = helpertest::create<IProjectSettings3Ptr>(L"CKavrelHelper7.ProjectSettings");
    helpertest::ScratchFolder m_folder{L"projects"};
};

TEST_F(ProjectSettings, ASavedProjectOpensAgainWithTheSameDocuments)
{
    ASSERT_TRUE(m_settings);
    const IKV_ProjectPtr project = newProject();
    ASSERT_TRUE(project);
    // The name holds <, >, & and double quotes, the characters that XML markup gives a meaning to,
    // so a missing or doubled escape would change the value compared after loading.
    IKV_PropertiesPtr(project)->SetProperty(_bstr_t(L"Name"), _bstr_t(L"Bench <1> & \"more\""));
    const auto saved = documentsOf(project);
    const std::wstring path = m_folder.file(L"bench.kv7-cfg");
    ASSERT_EQ(m_settings->SaveConnectionSettings(0, project, _bstr_t(path.c_str()), VARIANT_FALSE), S_OK)
        << narrow(takeError().description);
    // Starts as the opposite of the expected answer, so a call that stores nothing fails the
    // check.
    VARIANT_BOOL connected = VARIANT_TRUE;
    project->IsConnected(&connected);
    EXPECT_EQ(connected, VARIANT_FALSE) << "a project that was not connected stays so";
    const std::string file = m_folder.read(L"bench.kv7-cfg");
    // Finding the document unchanged, although its name needed escaping, shows that the settings
    // file does not escape it a second time.
    EXPECT_NE(file.find(saved.first), std::string::npos) << "the project document, byte for byte";

    // The path as passed, %NAME% parts unexpanded; each load a project of its own.
    _putenv_s("KV_PROJECT_FOLDER", narrow(m_folder.path()).c_str());
    const std::wstring unexpanded = L"%KV_PROJECT_FOLDER%\\bench.kv7-cfg";
    IKV_ProjectPtr first, second;
    ASSERT_EQ(m_settings->LoadConnectionSettings(0, _bstr_t(unexpanded.c_str()), &first), S_OK)
        << narrow(takeError().description);
    ASSERT_EQ(m_settings->LoadConnectionSettings(0, _bstr_t(path.c_str()), &second), S_OK);
    // Both projects are still held here, so different addresses really mean two objects and not
    // one address used again.
    EXPECT_NE(first.GetInterfacePtr(), second.GetInterfacePtr());
    EXPECT_EQ(propertyOf(first, L"LoadedProjectFilePath"), unexpanded);
    EXPECT_EQ(propertyOf(second, L"LoadedProjectFilePath"), path);
    EXPECT_EQ(propertyOf(first, L"Name"), L"Bench <1> & \"more\"");
    // The two LoadedProjectFilePath values differ while the content documents match, so that path
    // does not end up in the content document. The user documents are not compared.
    EXPECT_EQ(documentsOf(first).first, documentsOf(second).first);
}

// Each refusal must give E_FAIL, its exact text and a null project, and the repository must list
// as many projects after the five failed loads as before them.
TEST_F(ProjectSettings, ARefusedFileLeavesNoProject)
{
    ASSERT_TRUE(m_settings);
    struct Case {
        // A std::string can hold the NUL of the last case. That case passes its length, 119,
        // because construction from the literal alone would stop after "ke", at 73 bytes, and test
        // a truncated file instead.
        std::string file;
        const wchar_t* text;
    };
    // Each entry fails for a different reason: a root element in the wrong letter case, version 2,
    // a project given as a child element instead of CDATA text, and a NUL inside an otherwise
    // complete file.
    const Case cases[] = {
        {"<KAVRELCONNECTIONSETTINGS version=\"1\"><Project><![CDATA[<ckv6/>]]></Project></KAVRELCONNECTIONSETTINGS>",
         L"Invalid Kavrel connection settings file."},
        {"<KavrelConnectionSettings version=\"2\"><Project><![CDATA[<ckv6/>]]></Project></KavrelConnectionSettings>",
         L"Unknown Kavrel connection settings version."},
        {"<KavrelConnectionSettings version=\"1\"><Project><ckv6/></Project></KavrelConnectionSettings>",
         L"Invalid Kavrel connection settings.\nMissing project information"},
        {std::string("<KavrelConnectionSettings version=\"1\"><Project><![CDATA[<ckv6 Comment=\"ke\0pt\"/>]]>"
                     "</Project></KavrelConnectionSettings>",
                     119),
         L"Invalid Kavrel connection settings.\nThe project section holds a NUL character."},
    };
    const long before = projectCount();
    for (const Case& c : cases) {
        m_folder.write(L"bad.kv7-cfg", c.file);
        IKV_ProjectPtr project;
        EXPECT_EQ(m_settings->LoadConnectionSettings(0, _bstr_t(m_folder.file(L"bad.kv7-cfg").c_str()), &project), E_FAIL);
        const helpertest::ErrorReport error = takeError();
        EXPECT_EQ(error.description, c.text);
        // The source is the ProgID with its version suffix, although the fixture creates the
        // object by the name without it.
        EXPECT_EQ(error.source, L"CKavrelHelper7.ProjectSettings.1");
        // The error names the first interface even though the call went through IProjectSettings3;
        // the last test checks the matching InterfaceSupportsErrorInfo answers.
        EXPECT_TRUE(IsEqualGUID(error.guid, IID_IProjectSettings));
        EXPECT_FALSE(project);
    }
    IKV_ProjectPtr project;
    EXPECT_TRUE(FAILED(m_settings->LoadConnectionSettings(0, _bstr_t(m_folder.file(L"missing.kv7-cfg").c_str()), &project)));
    EXPECT_EQ(projectCount(), before);
}

TEST_F(ProjectSettings, APercentNameAndTextsOutsideTheCodePageRoundTrip)
{
    const IKV_ProjectPtr project = newProject();
    ASSERT_TRUE(project);
    // Omega is expected to be lost and the accented e to be kept, so one value covers both
    // outcomes of the code page conversion.
    IKV_PropertiesPtr(project)->SetProperty(_bstr_t(L"Comment"), _bstr_t(L"\u03A9 \u00E9"));
    // A single percent sign has no partner and so names no variable; the file must be saved and
    // found under exactly this name.
    const std::wstring path = m_folder.file(L"50%off.kv7-cfg");
    ASSERT_EQ(m_settings->SaveConnectionSettings(0, project, _bstr_t(path.c_str()), VARIANT_FALSE), S_OK)
        << narrow(takeError().description);
    IKV_ProjectPtr loaded;
    ASSERT_EQ(m_settings->LoadConnectionSettings(0, _bstr_t(path.c_str()), &loaded), S_OK)
        << narrow(takeError().description);
    // Not best fit ("O"): what the code page lacks reads back as "?".
    EXPECT_EQ(propertyOf(loaded, L"Comment"), L"? \u00E9");

    // A project element with 100,000 attributes loads; a per-attribute scan would take minutes.
    std::string file = m_folder.read(L"50%off.kv7-cfg");
    const std::size_t root = file.find("<ckv6 ");
    // Stops the test when the element is not found: npos + 6 wraps round to 5, and the attributes
    // would be inserted there without any error.
    ASSERT_NE(root, std::string::npos);
    std::string extra;
    // The names run from x0 to x99999 and do not repeat, since XML forbids the same attribute
    // twice in one element.
    for (int i = 0; i < 100000; ++i)
        extra += "x" + std::to_string(i) + "=\"v\" ";
    // "<ckv6 " is six characters long, so the text goes in right after the space. Each added
    // attribute ends with a space, which separates the last one from the attribute that was first
    // before.
    file.insert(root + 6, extra);
    m_folder.write(L"large.kv7-cfg", file);
    IKV_ProjectPtr large;
    ASSERT_EQ(m_settings->LoadConnectionSettings(0, _bstr_t(m_folder.file(L"large.kv7-cfg").c_str()), &large), S_OK)
        << narrow(takeError().description);
    EXPECT_EQ(propertyOf(large, L"Comment"), L"? \u00E9");
}

TEST_F(ProjectSettings, ARefusedSaveKeepsTheOldFile)
{
    ASSERT_TRUE(m_settings);
    const IKV_ProjectPtr project = newProject();
    EXPECT_EQ(m_settings->SaveConnectionSettings(0, project, _bstr_t(L""), VARIANT_FALSE), E_FAIL);
    EXPECT_EQ(takeError().description, L"Invalid path.");
    // A null path is refused like the empty one, here with the last argument set to VARIANT_TRUE.
    EXPECT_EQ(m_settings->SaveConnectionSettings(0, project, nullptr, VARIANT_TRUE), E_FAIL);

    m_folder.write(L"old.kv7-cfg", "old bytes");
    const std::wstring path = m_folder.file(L"old.kv7-cfg");
    // The read-only attribute is what makes replacing the file fail. It is removed again below,
    // because Windows does not delete a read-only file.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(m_settings->SaveConnectionSettings(0, project, _bstr_t(path.c_str()), VARIANT_TRUE), E_FAIL);
    EXPECT_NE(takeError().description.find(L"Could not write"), std::wstring::npos);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(m_folder.read(L"old.kv7-cfg"), "old bytes");
    EXPECT_TRUE(m_folder.read(L"old.kv7-cfg.saving~").empty()) << "no temporary file left";
}

// Cancels the first window of that title that appears within the deadline.
void cancelWindow(const wchar_t* title, std::atomic<bool>& cancelled)
{
    // Polls for about 30 seconds, 600 rounds of 50 ms, so a dialog that does not appear ends in a
    // failed check instead of a thread that runs on.
    for (int i = 0; i < 600 && !cancelled; ++i) {
        if (const HWND window = FindWindowW(nullptr, title)) {
            // Sends what a dialog's Cancel button would. Posting returns at once, so this thread
            // does not wait for the dialog to close.
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            cancelled = true;
            return;
        }
        Sleep(50);
    }
}

TEST_F(ProjectSettings, CancelledFileDialogsFailAndWriteNothing)
{
    ASSERT_TRUE(m_settings);
    std::atomic<bool> cancelled{false};
    // The thread has to start first, because the load call blocks this one while its dialog is
    // open. std::ref is needed since std::thread would otherwise copy its arguments, and the flag
    // must outlive the thread, hence the join.
    std::thread canceller(cancelWindow, L"Load Connection Configuration", std::ref(cancelled));
    IKV_ProjectPtr project = newProject();
    // Taking the address of the smart pointer releases the project it held and sets it to null, so
    // the later check shows that the cancelled call stored nothing.
    EXPECT_EQ(m_settings->LoadConnectionSettingsEx(0, _bstr_t(m_folder.path().c_str()), nullptr, &project), kCanceled);
    canceller.join();
    EXPECT_TRUE(cancelled.load());
    EXPECT_EQ(takeError().description, L"Operation canceled. Loading project was canceled.");
    EXPECT_FALSE(project);

    // Must be reset before the second thread starts; cancelWindow leaves its loop at once when the
    // flag is already true.
    cancelled = false;
    std::thread saveCanceller(cancelWindow, L"Save Connection Configuration", std::ref(cancelled));
    BSTR chosen = nullptr;
    EXPECT_EQ(m_settings->SaveConnectionSettingsDialog(0, newProject(), VARIANT_TRUE, &chosen), kCanceled);
    saveCanceller.join();
    EXPECT_EQ(takeError().description, L"Operation canceled. Saving project was canceled.");
    EXPECT_EQ(chosen, nullptr);
}

// A project that only answers what a save asks: connected or not, Save's documents or failure.
class ATL_NO_VTABLE SavedProject : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>, public IKV_Project {
public:
    // QueryInterface answers from this map. IDispatch is listed because IKV_Project derives from
    // it, and a request for an interface missing here is refused.
    BEGIN_COM_MAP(SavedProject)
        COM_INTERFACE_ENTRY(IKV_Project)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    // The E_NOTIMPL methods exist because the class can be instantiated only when every pure
    // virtual method is implemented.
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP CreateElectronicComponent(IKV_DatabaseObject*, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveElectronicComponent(IKV_ElectronicComponent*) override { return E_NOTIMPL; }
    STDMETHODIMP GetElectronicComponent(BSTR, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP FindElectronicComponent(SAFEARRAY*, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP FindElectronicComponents(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP FindFeatures(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP Connect() override { connected = true; ++connects; return S_OK; }
    STDMETHODIMP Disconnect() override { connected = false; ++disconnects; return S_OK; }
    STDMETHODIMP Save(SAFEARRAY** content, SAFEARRAY** user) override
    {
        // A failure returns before the outputs are touched. Otherwise the lengths 7 and 12 are the
        // exact sizes of the two texts without their closing NUL, which would otherwise become
        // part of the document.
        if (failSave)
            return E_ACCESSDENIED;
        *content = kcl::toSafeArray(reinterpret_cast<const unsigned char*>("<ckv6/>"), 7);
        *user = kcl::toSafeArray(reinterpret_cast<const unsigned char*>("<ckv6_user/>"), 12);
        return S_OK;
    }
    // The weak reference calls report success but count nothing; the object's lifetime rests on
    // its COM reference count.
    STDMETHODIMP AddWeakReference() override { return S_OK; }
    STDMETHODIMP RemoveWeakReference() override { return S_OK; }
    STDMETHODIMP CreateObject(BSTR, IDispatch**) override { return E_NOTIMPL; }
    STDMETHODIMP IsConnected(VARIANT_BOOL* value) override
    {
        *value = connected ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP get_InstanceUid(BSTR*) override { return E_NOTIMPL; }

    // Starts connected, the state the test is about. The counters record each call, so a
    // disconnect followed by a connect is visible even though the flag ends up unchanged.
    bool connected = true;
    bool failSave = false;
    int connects = 0;
    int disconnects = 0;
};

TEST_F(ProjectSettings, AConnectedProjectIsClosedForTheSaveAndOpenedAgain)
{
    ASSERT_TRUE(m_settings);
    ATL::CComObject<SavedProject>* project = nullptr;
    ATL::CComObject<SavedProject>::CreateInstance(&project);
    // CreateInstance returns an object with a reference count of zero, so this pointer takes the
    // first reference. The raw pointer stays usable for the flags and counters as long as this one
    // lives.
    const IKV_ProjectPtr held(project);
    const std::wstring path = m_folder.file(L"connected.kv7-cfg");

    // Asked, and cancelled: still connected, no file.
    std::atomic<bool> cancelled{false};
    std::thread canceller(cancelWindow, L"Temporarily disconnect?", std::ref(cancelled));
    EXPECT_EQ(m_settings->SaveConnectionSettings(0, held, _bstr_t(path.c_str()), VARIANT_FALSE), kCanceled);
    canceller.join();
    EXPECT_TRUE(cancelled.load());
    EXPECT_EQ(takeError().description, L"Operation canceled. Saving project was canceled.");
    EXPECT_TRUE(project->connected);
    // The flag alone would also be true after a disconnect and reconnect; the zero count shows
    // that the project was not touched before the answer.
    EXPECT_EQ(project->disconnects, 0);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);

    // Silent: closed, saved, opened again.
    ASSERT_EQ(m_settings->SaveConnectionSettings(0, held, _bstr_t(path.c_str()), VARIANT_TRUE), S_OK)
        << narrow(takeError().description);
    EXPECT_EQ(project->disconnects, 1);
    EXPECT_EQ(project->connects, 1);
    EXPECT_NE(m_folder.read(L"connected.kv7-cfg").find("<Project><![CDATA[<ckv6/>]]></Project>"), std::string::npos);

    // A failing Save leaves the project connected as it was found, and the file as it was.
    project->failSave = true;
    // The project's own error code comes back unchanged, not turned into E_FAIL.
    EXPECT_EQ(m_settings->SaveConnectionSettings(0, held, _bstr_t(path.c_str()), VARIANT_TRUE), E_ACCESSDENIED);
    EXPECT_TRUE(project->connected);
    // One connect comes from the successful save and one from this failed one, so the project is
    // opened again on the failure path too.
    EXPECT_EQ(project->connects, 2);
    EXPECT_NE(m_folder.read(L"connected.kv7-cfg").find("<ckv6/>"), std::string::npos);
}

// S_FALSE counts as success for FAILED() and SUCCEEDED(), so the checks compare exact values.
TEST_F(ProjectSettings, ErrorInformationIsClaimedForTheFirstInterfaceOnly)
{
    ASSERT_TRUE(m_settings);
    const ISupportErrorInfoPtr support(m_settings);
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IProjectSettings), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IProjectSettings2), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IProjectSettings3), S_FALSE);
    BSTR message = nullptr;
    ASSERT_EQ(m_settings->get_LastMessage(&message), S_OK);
    // SysStringLen returns 0 for a null BSTR as well, so a null and an empty message both pass.
    EXPECT_EQ(SysStringLen(message), 0u);
    SysFreeString(message);
}

} // namespace

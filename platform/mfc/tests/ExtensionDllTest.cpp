// Two test extension DLLs loaded at run time: B links A. Their classes and resources join the
// program's module state while they are loaded and leave it when they unload.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>
#include "TestIds.h"

namespace {

template <class F>
F entry(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Makes the resource module current for a scope, as the framework's resource switcher does.
class ResourceScope
{
public:
    explicit ResourceScope(HINSTANCE module) : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(module); }
    ~ResourceScope() { AfxSetResourceHandle(m_previous); }

private:
    HINSTANCE m_previous;
};

class EnableRecordingCmdUI : public CCmdUI
{
public:
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        m_enabled = bOn;
    }
    BOOL m_enabled = -1;
};

class MfcExtensionDll : public testing::Test
{
protected:
    void SetUp() override
    {
        m_b = LoadLibraryA("mfc_test_ext_b.dll");
        ASSERT_NE(m_b, nullptr) << GetLastError();
        m_a = GetModuleHandleA("mfc_test_ext_a.dll");
        ASSERT_NE(m_a, nullptr);
    }
    void TearDown() override
    {
        if (m_b)
            FreeLibrary(m_b);
    }
    HMODULE m_a = nullptr;
    HMODULE m_b = nullptr;
};

TEST_F(MfcExtensionDll, OneLibraryCreatesAnothersClassByName)
{
    auto createByName = entry<CObject* (*)(const char*)>(m_b, "ExtBCreateByName");
    std::unique_ptr<CObject> object(createByName("CExtAObject"));
    ASSERT_TRUE(object);
    EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, "CExtAObject");
    EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(createByName("CNoSuchClass"), nullptr);
    // The program reaches both libraries' classes through its chain too.
    EXPECT_NE(CRuntimeClass::FromName("CExtBTarget"), nullptr);
}

TEST_F(MfcExtensionDll, StringsThroughTheChainAndUnderASwitchedResourceHandle)
{
    CString s;
    EXPECT_TRUE(s.LoadString(IDS_ONLY_IN_A));  // only A has it: found along the chain
    EXPECT_EQ(s, "text of library A");
    EXPECT_TRUE(s.LoadString(IDS_IN_BOTH));  // the current resource module comes first
    EXPECT_EQ(s, "both: the program");
    {
        ResourceScope scope(m_a);
        EXPECT_EQ(AfxGetResourceHandle(), m_a);
        EXPECT_TRUE(s.LoadString(IDS_IN_BOTH));
        EXPECT_EQ(s, "both: library A");
        EXPECT_TRUE(s.LoadString(IDS_PROGRAM_ONLY));  // the program's own still found
        EXPECT_EQ(s, "program only");
    }
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleA(nullptr));
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA((IDS_ONLY_IN_A >> 4) + 1), RT_STRING), m_a);
    EXPECT_FALSE(s.LoadString(IDS_MISSING));
}

TEST_F(MfcExtensionDll, DialogTemplateOfALibraryIsFoundAlongTheChain)
{
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_ONLY_IN_A));
    CString text;
    dialog.GetDlgItemText(IDC_A_TEXT, text);
    EXPECT_EQ(text, "dialog of library A");
    EXPECT_FALSE(dialog.IsWindowVisible());
    dialog.DestroyWindow();
}

TEST_F(MfcExtensionDll, HandlerFiresForAnIdRequestedByNameAtLoad)
{
    auto requestId = entry<UINT (*)(const char*)>(m_a, "ExtARequestId");
    UINT id = requestId("MID_TEST_FIRE");
    EXPECT_EQ(id, *entry<UINT*>(m_a, "MID_TEST_FIRE"));
    std::unique_ptr<CObject> object(CRuntimeClass::CreateObject("CExtBTarget"));
    ASSERT_TRUE(object && object->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    auto* target = static_cast<CCmdTarget*>(object.get());

    auto fired = entry<int (*)()>(m_b, "ExtBFiredCount");
    int before = fired();
    EXPECT_TRUE(target->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(fired(), before + 1);
    EXPECT_FALSE(target->OnCmdMsg(requestId("MID_OTHER"), CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(fired(), before + 1);

    EnableRecordingCmdUI cmdUI;
    cmdUI.m_nID = id;
    EXPECT_TRUE(cmdUI.DoUpdate(target, TRUE));
    EXPECT_EQ(cmdUI.m_enabled, FALSE);  // the update handler in B disabled it
}

TEST_F(MfcExtensionDll, UnloadedLibrariesLeaveTheChain)
{
    FreeLibrary(m_b);
    m_b = nullptr;
    EXPECT_EQ(GetModuleHandleA("mfc_test_ext_a.dll"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CExtBTarget"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CExtAObject"), nullptr);
    EXPECT_EQ(AfxGetModuleState()->m_pFirstLibrary, nullptr);
    CString s;
    EXPECT_FALSE(s.LoadString(IDS_ONLY_IN_A));
}

} // namespace

// Project files through CKavrel.exe from another process: Save and LoadProject keep properties,
// flags and component order across the process boundary, and a corrupted document's error
// reaches the client while the server keeps no project of it.
#include "ProjectFileTestSupport.h"

#include "CKavrelExe7.h"
#include "ServerTestSupport.h"
#include "project/ProjectTestSupport.h"

#include <ErrorInfoHook.h>
#include <kcl/VariantArray.h>
#include <gtest/gtest.h>

#include <memory>

namespace projectfiletest {
namespace {

class ProjectFileServer : public ::testing::Test {
protected:
    // CLSCTX_LOCAL_SERVER rules out an in-process object, so the calls really cross a process
    // boundary. A failed ASSERT here keeps the test body from running with null pointers.
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CKavrelApp, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                                         reinterpret_cast<void**>(&m_app)));
        ASSERT_EQ(S_OK, m_app->GetRepository(0x07040000, &m_repository));
    }

    // The server releases a client's project after the call returns: wait for the list, up to a bound.
    std::size_t settledCount(std::size_t expected)
    {
        // Polls at most 100 times with 100 ms between, about ten seconds plus the calls. The list
        // is read once more afterwards, so after a timeout the caller compares the real count.
        for (int i = 0; i < 100 && projecttest::listedUids(m_repository).size() != expected; ++i)
            Sleep(100);
        return projecttest::listedUids(m_repository).size();
    }

    // Declared before the interface pointers, so it is constructed first and destroyed after them;
    // they must not be released once COM is uninitialized.
    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    IKV_CKavrelPtr m_app;
    IKV_ProjectRepositoryPtr m_repository;
};

TEST_F(ProjectFileServer, SaveAndLoadKeepPropertiesFlagsAndTheUserDocumentAcrossProcesses)
{
    IKV_ProjectPtr project;
    ASSERT_EQ(S_OK, m_repository->CreateProject(&project));
    setProperty(project, L"[user]Window", L"left");
    setProperty(project, L"Comment", L"kept");
    setProperty(projecttest::componentsOf(project).at(0), L"[optional,pcconnector]Note", L"n");

    SAFEARRAY* projectContent = nullptr;
    SAFEARRAY* userContent = nullptr;
    ASSERT_EQ(S_OK, project->Save(&projectContent, &userContent));
    // The arrays from Save belong to the caller. They stay owned here because LoadProject still
    // reads them; later release() hands each to takeText, which destroys it, so neither is freed
    // twice.
    std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> ownedProject(projectContent);
    std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> ownedUser(userContent);

    IKV_ProjectPtr loaded;
    ASSERT_EQ(S_OK, m_repository->LoadProject(projectContent, userContent, &loaded));
    EXPECT_EQ(projecttest::instanceUidOf(project), projecttest::instanceUidOf(loaded));
    SAFEARRAY* projectAgain = nullptr;
    SAFEARRAY* userAgain = nullptr;
    ASSERT_EQ(S_OK, loaded->Save(&projectAgain, &userAgain));
    const std::string projectText = takeText(projectAgain);
    const std::string userText = takeText(userAgain);
    EXPECT_EQ(takeText(ownedProject.release()), projectText);
    EXPECT_EQ(takeText(ownedUser.release()), userText);
    // Flags decide the document: the optional, pcconnector note goes to the project document and
    // the user-flagged window to the user document, with neither repeated in the other.
    EXPECT_NE(std::string::npos, projectText.find("<property name=\"[optional,pcconnector]Note\">n</property>"));
    EXPECT_NE(std::string::npos, userText.find("<property name=\"[user]Window\">left</property>"));
    EXPECT_EQ(std::string::npos, userText.find("Comment"));
    EXPECT_EQ(std::string::npos, userText.find("Note"));

    // Drops the second project so that just the first one remains and the list can settle at 1.
    // Otherwise its late release could be mistaken for an effect of the failing load below.
    loaded = nullptr;
    const std::size_t before = settledCount(1);
    // Half of the text leaves the root element unclosed, so the XML is not well-formed.
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> truncated(
        arrayOf(projectText.substr(0, projectText.size() / 2)));
    EXPECT_EQ(E_FAIL, m_repository->LoadProject(truncated.get(), nullptr, &loaded));
    // Taken directly after the failing call, because a further COM call may replace the thread's
    // error info.
    const auto info = servertest::takeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(L"Unknown reason.", info->description);
    EXPECT_EQ(CLSID_ProjectRepository, info->guid);
    EXPECT_EQ(before, settledCount(before));
}

} // namespace
} // namespace projectfiletest

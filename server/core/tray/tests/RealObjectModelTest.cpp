// The Info text over the real object model of this process: an application object, its
// repository and a project with its PC component.
#include "InfoText.h"
#include "ObjectModelAccess.h"
#include "project/CKavrelAppImp.h"

#include <ErrorInfoHook.h>
#include <gtest/gtest.h>

namespace {

// CreateInstance hands back an object with a reference count of zero. The smart pointer takes the
// first reference, so the object lives as long as the returned pointer or a copy of it.
IKV_CKavrelPtr localApplication()
{
    ATL::CComObject<CKavrel::CKavrelAppImp>* app = nullptr;
    if (FAILED(ATL::CComObject<CKavrel::CKavrelAppImp>::CreateInstance(&app)))
        _com_issue_error(E_OUTOFMEMORY);
    return IKV_CKavrelPtr(app);
}

TEST(RealObjectModel, TheInfoTextListsAProjectWithItsPcComponent)
{
    comsupp::ScopedComInit com{COINIT_MULTITHREADED};
    const CKavrel::info::ObjectModelSources sources = CKavrel::objectModelOf(&localApplication);
    EXPECT_EQ(0x07040000, sources.serverVersion());
    EXPECT_EQ(L"Number of projects: 0\r\n\r\n", CKavrel::info::infoText(sources.objectModel));

    IKV_ProjectRepositoryPtr repository;
    // A new application object is made here and dropped at the end of the statement. The project
    // created below must still appear in the text from `sources`, so application objects of the
    // process have to share one repository.
    ASSERT_EQ(S_OK, localApplication()->GetRepository(0x07040000, &repository));
    IKV_ProjectPtr project;
    ASSERT_EQ(S_OK, repository->CreateProject(&project));
    BSTR uid = nullptr;
    ASSERT_EQ(S_OK, project->get_InstanceUid(&uid));
    // Attaching without a copy frees the BSTR once the wstring has its characters.
    const std::wstring projectUid(_bstr_t(uid, false));

    const std::wstring text = CKavrel::info::infoText(sources.objectModel);
    const std::wstring opening = L"Number of projects: 1\r\n\r\n"
                                 L"Project " + projectUid + L"\r\n"
                                 L"Project is not connected\r\n"
                                 L"Project properties\r\n"
                                 L"Number of properties: 1\r\n"
                                 L"\"Project instance uid\" = \"" + projectUid + L"\"\r\n"
                                 L"Number of electronic components: 1\r\n"
                                 L"\r\n== Electronic component ";
    // Position 0 means that the text begins with `opening`, which stops before the component's own
    // identification.
    EXPECT_EQ(0u, text.find(opening)) << text;
    EXPECT_NE(std::wstring::npos, text.find(L"\"DBObjectUID\" = \"{5B2764AF-0D4D-4D1E-8FEF-2769230A8823}\"\t(flags: "))
        << text;
    EXPECT_NE(std::wstring::npos, text.find(L"\"Name\" = \"PC\"\t(flags: ")) << text;
    EXPECT_NE(std::wstring::npos, text.find(L"\r\nNumber of features: 0\r\n")) << text;
    // The last match must start exactly one closing line before the end, so nothing may follow it.
    EXPECT_EQ(text.size() - (L"== End of project " + projectUid + L" info\r\n").size(),
              text.rfind(L"== End of project " + projectUid + L" info\r\n"))
        << text;

    // Dropping the test's pointer must be enough to remove the project, although `repository` is
    // still held.
    project = nullptr;
    EXPECT_EQ(L"Number of projects: 0\r\n\r\n", CKavrel::info::infoText(sources.objectModel));
}

} // namespace

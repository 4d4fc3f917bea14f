// The repository of the registered core server, as a client of the utility library gets it.
#include "KavrelUtil/KavrelUtil.h"
#include "UtilTestSupport.h"

#include <ErrorInfoHook.h>

#include <gtest/gtest.h>

namespace {

// Keeps COM initialised for the length of each test; SetUp stops a test whose initialisation
// failed.
class GetRepository : public testing::Test {
protected:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(m_com.result()); }
    comsupp::ScopedComInit m_com;
};

TEST_F(GetRepository, TheServerServesTheOldestClientVersionAndRefusesANewerOne)
{
    const IKV_ProjectRepositoryPtr repository = KavrelUtil::GetRepository(0x06030000);
    ASSERT_TRUE(repository);
    // Starts null, which SafeArrayDestroy accepts, so the cleanup holds even if the call gives no
    // array.
    SAFEARRAY* projects = nullptr;
    EXPECT_EQ(S_OK, repository->GetProjects(&projects));
    SafeArrayDestroy(projects);

    // Version 0x07040001 must be refused with an exception, not with a null pointer.
    const auto refused = utiltest::comErrorOf([] { KavrelUtil::GetRepository(0x07040001); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(static_cast<HRESULT>(0x80045F5C), refused->Error());
    EXPECT_EQ(L"Incompatible version", utiltest::text(refused->Description()));
}

} // namespace

// The register model's tests run in the multithreaded apartment over the fixture database.
#include "ModelTestSupport.h"

#include <ErrorInfoHook.h>

#include <gtest/gtest.h>

namespace {

class ModelEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        ctltest::installChipDatabase();
        m_com = new comsupp::ScopedComInit(COINIT_MULTITHREADED);
        ASSERT_HRESULT_SUCCEEDED(m_com->result());
    }
    void TearDown() override { delete m_com; }

private:
    comsupp::ScopedComInit* m_com = nullptr;
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new ModelEnvironment);

} // namespace

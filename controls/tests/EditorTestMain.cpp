// The editor window tests run in a single-threaded apartment (register rows are COM objects).
#include <objbase.h>

#include <gtest/gtest.h>

namespace {

class ComEnvironment : public testing::Environment {
public:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    void TearDown() override { CoUninitialize(); }
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new ComEnvironment);

} // namespace

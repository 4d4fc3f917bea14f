// A test program's environment for tests of the GUI's components: the process set up first (a
// data folder, say), then the main thread in a single-threaded apartment, the GUI's, until the
// tests end.
#pragma once

#include <gtest/gtest.h>

#include "kcl/ScopedCoInitialize.h"

#include <functional>
#include <memory>

namespace kvtest {

class ApartmentEnvironment : public testing::Environment {
public:
    explicit ApartmentEnvironment(std::function<void()> before = {}) : before(std::move(before)) {}
    void SetUp() override
    {
        if (before)
            before();
        com = std::make_unique<kcl::ScopedCoInitialize>(COINIT_APARTMENTTHREADED);
    }
    void TearDown() override { com.reset(); }

private:
    std::function<void()> before;
    std::unique_ptr<kcl::ScopedCoInitialize> com;
};

} // namespace kvtest

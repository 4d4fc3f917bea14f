// Helpers of the transactions' tests: transactions on a connected fake project in this process,
// and short readers of their state.
#pragma once

#include "FakeProject.h"
#include "RecordingCallback.h"

#include <ErrorInfoHook.h>

#include <gtest/gtest.h>

#include <string>

namespace txtest {

// The thread's error information: its description, empty without one.
std::wstring errorDescription();

LONG status(IKV_Transaction* transaction);
double progress(IKV_Transaction* transaction);
std::wstring name(IKV_Transaction* transaction, LONG depth);
bool same(IKV_Transaction* a, IUnknown* b);
ATL::CComPtr<IKV_Transaction> nested(IKV_Transaction* creator, double weight = 1.0);

class WithProject : public ::testing::Test {
protected:
    ATL::CComPtr<IKV_Transaction> open(LONG lifespanMs = 10000);
    ATL::CComPtr<IKV_Transaction> openGroup(LONG lifespanMs = 10000);
    // The listed transactions, each as IKV_Transaction.
    std::vector<ATL::CComPtr<IKV_Transaction>> listed();
    IFakeProjectState* state();

    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    ATL::CComPtr<IKV_TransactionManager2> m_project = FakeProject::create();
};

} // namespace txtest

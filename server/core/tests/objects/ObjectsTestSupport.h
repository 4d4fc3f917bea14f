// Helpers of the property, feature and component tests: arrays in and out, and the failure a
// call leaves behind.
#pragma once

#include "CKavrel7.h"
#include "ServerTestSupport.h"

#include <kcl/Exception.h>

#include <ErrorInfoHook.h>

#include <comdef.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace servertest {

// A VARIANT array of texts, destroyed with the holder.
class TextArray {
public:
    TextArray(std::initializer_list<const wchar_t*> texts);
    explicit TextArray(const std::vector<std::wstring>& texts);
    ~TextArray();
    TextArray(const TextArray&) = delete;
    TextArray& operator=(const TextArray&) = delete;
    SAFEARRAY* get() const { return m_array; }

private:
    SAFEARRAY* m_array;
};

// The texts of an array a call returned; the array is destroyed.
std::vector<std::wstring> takeTexts(SAFEARRAY* array);
// The elements of a returned array of objects, as the given interface; the array is destroyed.
std::vector<IUnknown*> takeObjects(SAFEARRAY* array);

struct Failure {
    HRESULT code;
    GUID guid;
    std::wstring description;
};
// A failed call's code with the thread's error information.
Failure failureOf(HRESULT code);

// Every test runs in the server's multithreaded apartment with the type libraries registered.
class ObjectsTest : public testing::Test {
protected:
    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
};

std::wstring propertyOf(IKV_Properties* object, const wchar_t* name);

} // namespace servertest

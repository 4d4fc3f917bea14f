/*
 * Checks the code and message that each way of building a cmn::Exception gives, and that it can be
 * caught as std::exception.
 */
#include "cmn/Exception.h"

#include <gtest/gtest.h>

TEST(Exception, FormsCarryTheirCodeAndText)
{
    struct Case {
        cmn::Exception error;
        HRESULT code;
        const wchar_t* message;
    };
    // The literal does not fit a signed 32-bit type, so it is cast to compare as an HRESULT.
    const HRESULT propertyNotFound = static_cast<HRESULT>(0x80045623);
    const Case cases[] = {
        {cmn::Exception(), E_FAIL, L"Unknown reason."},
        {cmn::Exception::invalidParameter(), E_INVALIDARG, L"Invalid parameter."},
        {cmn::Exception(propertyNotFound, L"Property not foundName"), propertyNotFound, L"Property not foundName"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, c.error.code());
        EXPECT_EQ(c.message, c.error.message());
    }
    EXPECT_EQ(static_cast<HRESULT>(0x80070057), E_INVALIDARG);
}

TEST(Exception, CaughtAsStdException)
{
    try {
        throw cmn::Exception(E_NOTIMPL, L"x");
    } catch (const std::exception& caught) {
        // The pointer form of dynamic_cast gives null on a mismatch, which the assertion stops
        // before code() is called.
        const auto* error = dynamic_cast<const cmn::Exception*>(&caught);
        ASSERT_NE(nullptr, error);
        EXPECT_EQ(E_NOTIMPL, error->code());
    }
}

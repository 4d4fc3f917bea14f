// Status texts: the two wordings of the shared codes, own codes, system errors.
#include "kvp/ErrorTexts.h"
#include "kvp/Identifiers.h"
#include "kvp/Parsers.h"
#include "kvp/Status.h"

#include <windows.h>

#include <gtest/gtest.h>

using namespace kvp;

namespace {

// Code 1001 exists in this object only, so the other one must call it unknown.
const ErrorTexts tableTexts(CommonTexts::Table, {{1001, L"Own failure"}});
// No own entries, which leaves just the shared codes and the port wording.
const ErrorTexts portTexts(CommonTexts::Port, {});

} // namespace

// Runs each status through both objects. The wordings differ for 8, 10 and 11, and for the own
// code 1001; the remaining rows expect the same text from both.
TEST(ErrorTexts, SharedCodesInBothWordings)
{
    struct Case {
        int status;
        const wchar_t* table;
        const wchar_t* port;
    };
    // The rows use plain numbers instead of the enum names, so renumbering a Status constant by
    // accident makes a row fail.
    const Case cases[] = {
        {1, L"Timeout", L"Timeout"},
        {2, L"Not implemented", L"Not implemented"},
        {3, L"Invalid handle", L"Invalid handle"},
        {4, L"Invalid parameter", L"Invalid parameter"},
        {5, L"Device unavailable", L"Device unavailable"},
        {6, L"Device in use", L"Device in use"},
        {7, L"Invalid value", L"Invalid value"},
        {8, L"Invalid protocol", L"Invalid port"},
        {9, L"Invalid connection", L"Invalid connection"},
        {10, L"The plugin has not been initialized", L"Unknown error code"},
        {11, L"Not connected", L"Unknown error code"},
        {12, L"Not enough memory", L"Not enough memory"},
        {13, L"Provided argument is null", L"Provided argument is null"},
        {14, L"String conversion error", L"String conversion error"},
        {1001, L"Own failure", L"Unknown error code"},
        // 0, negative codes and exactly 2000 are no errors with a text.
        {0, L"Unknown error code", L"Unknown error code"},
        {-1, L"Unknown error code", L"Unknown error code"},
        {2000, L"Unknown error code", L"Unknown error code"},
    };
    for (const Case& c : cases) {
        // textOf returns a std::wstring, so this compares the characters and not the pointers. The
        // streamed status tells which row failed.
        EXPECT_EQ(c.table, tableTexts.textOf(c.status)) << c.status;
        EXPECT_EQ(c.port, portTexts.textOf(c.status)) << c.status;
    }
}

// The expected text is fetched from Windows, as its wording depends on the system's language.
TEST(ErrorTexts, AboveTwoThousandIsASystemError)
{
    EXPECT_EQ(systemMessageText(ERROR_ACCESS_DENIED), tableTexts.textOf(2000 + ERROR_ACCESS_DENIED));
    // Without this, two empty texts would satisfy the comparison above.
    EXPECT_FALSE(systemMessageText(ERROR_ACCESS_DENIED).empty());
    // With system texts turned off, 2005 gets the fixed text instead of the message for error 5.
    const ErrorTexts withoutSystem(CommonTexts::Port, {}, false);
    EXPECT_EQ(L"Unknown error code", withoutSystem.textOf(2005));
}

// Capacities 7 and 8 lie on either side of the limit: seven characters plus the terminator need 8.
TEST(ErrorTexts, CopyNeedsRoomForTheTerminator)
{
    wchar_t buffer[16] = {};
    EXPECT_EQ(NullArgument, tableTexts.copy(1, buffer, 7));   // "Timeout" is 7 characters
    EXPECT_EQ(NullArgument, tableTexts.copy(1, buffer, 0));
    // The capacity of 16 would be enough, so only the null pointer can cause this refusal.
    EXPECT_EQ(NullArgument, tableTexts.copy(1, nullptr, 16));
    EXPECT_EQ(Success, tableTexts.copy(1, buffer, 8));
    EXPECT_STREQ(L"Timeout", buffer);
}

// The comparison is case-sensitive, and several of these texts mix upper and lower case, so a
// change of case alone fails the test.
TEST(Identifiers, GuidTextsAsTheHostCompares)
{
    EXPECT_STREQ(L"{D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA}", protocol_type::ddc);
    EXPECT_STREQ(L"{CD6E7074-BD96-4f54-910F-503DB2CE336D}", protocol_type::i2c);
    EXPECT_STREQ(L"{2F9F282B-71DB-4c9a-A68A-392267817A78}", protocol_type::memory);
    EXPECT_STREQ(L"{897090AA-EC81-4b50-B296-5F87648001CD}", protocol_type::serial);
    EXPECT_STREQ(L"{596846D1-169C-4b7c-B1E8-FA523D4FD221}", protocol_type::tcp);
    EXPECT_STREQ(L"{92C92146-67EB-4c81-B594-5436D628B4D8}", bus_type::i2c);
    EXPECT_STREQ(L"{58A3AACE-E745-487D-BDA2-54D4D735475B}", bus_type::displayPortAux);
    EXPECT_STREQ(L"{29E761E2-9E92-4c38-8C7D-162B30995CC6}", bus_type::serial);
    EXPECT_STREQ(L"{0C7CC187-74D3-40ac-977E-3551A708C6FB}", bus_type::tcp);
}

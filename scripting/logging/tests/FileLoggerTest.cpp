// "Logging.FileLogger" from the registered library: its lines, reopening, the refused second
// writer and the one IDispatch for both interfaces.
#include <atlbase.h>
#include <ErrorInfoHook.h>

#include <Logging.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// GetErrorInfo hands over the thread's error object and clears it, so call this once, directly
// after the failing call. Without an error object it returns an empty text.
std::wstring errorDescription()
{
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return L"";
    CComBSTR description;
    info->GetDescription(&description);
    return description ? static_cast<const wchar_t*>(description) : L"";
}

class FileLoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, but TearDown still runs. That is why
        // TearDown checks setup for null.
        ASSERT_HRESULT_SUCCEEDED(com.result());
        logger = create();
        ASSERT_TRUE(logger);
        ASSERT_HRESULT_SUCCEEDED(logger.QueryInterface(&setup));
        // The process id and the tick count keep the folders of parallel or repeated runs apart.
        folder = std::filesystem::temp_directory_path() /
                 (L"logging-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()));
        std::filesystem::create_directories(folder);
        path = (folder / L"steps.log").wstring();
    }
    void TearDown() override
    {
        // The file has to be closed first, since Windows does not delete it while the logger holds
        // it open.
        if (setup)
            setup->Close();
        // With an error code remove_all does not throw, so a failed clean-up does not fail the
        // test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static CComPtr<IKV_Logger> create()
    {
        // Goes through the ProgID, so the library's registration is tested too. If a step fails
        // the pointer stays null, which SetUp checks.
        CLSID classId;
        CComPtr<IKV_Logger> created;
        if (SUCCEEDED(CLSIDFromProgID(L"Logging.FileLogger", &classId)))
            CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IKV_Logger,
                             reinterpret_cast<void**>(&created));
        return created;
    }
    std::string fileBytes() const
    {
        // Binary mode leaves the carriage returns in place for the comparisons.
        std::ifstream file(std::filesystem::path(path), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    // Declared first and so destroyed last: the interface pointers below must be released before
    // COM is shut down.
    comsupp::ScopedComInit com;
    CComPtr<IKV_Logger> logger;
    CComPtr<IKV_FileLoggerSetup> setup;
    std::filesystem::path folder;
    std::wstring path;
};

TEST_F(FileLoggerTest, WritesTimedLinesAndAppendsOnReopen)
{
    CComBSTR before;
    ASSERT_HRESULT_SUCCEEDED(setup->get_FilePath(&before));
    EXPECT_FALSE(before);
    // Earlier content shows that the first Open appends as well. The temporary stream is closed at
    // the end of this statement, before the logger opens the file.
    std::ofstream(std::filesystem::path(path), std::ios::binary) << "earlier\r\n";

    ASSERT_HRESULT_SUCCEEDED(setup->Open(CComBSTR(path.c_str())));
    ASSERT_HRESULT_SUCCEEDED(logger->Log(CComBSTR(L"a")));
    ASSERT_HRESULT_SUCCEEDED(logger->Log(CComBSTR(L"step b done")));
    ASSERT_HRESULT_SUCCEEDED(setup->Close());
    // Reopening appends.
    ASSERT_HRESULT_SUCCEEDED(setup->Open(CComBSTR(path.c_str())));
    ASSERT_HRESULT_SUCCEEDED(logger->Log(CComBSTR(L"c")));
    ASSERT_HRESULT_SUCCEEDED(setup->Close());
    // Closing a logger that is already closed succeeds.
    EXPECT_EQ(setup->Close(), S_OK);

    const std::string bytes = fileBytes();
    // "%f" prints six decimals, and the text-mode stream turns each line feed into a carriage
    // return and a line feed.
    const std::regex lines("earlier\r\n([0-9]+\\.[0-9]{6}): a\r\n([0-9]+\\.[0-9]{6}): step b done\r\n"
                           "([0-9]+\\.[0-9]{6}): c\r\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(bytes, match, lines)) << bytes;
    // Not strictly less: two lines written quickly can show the same time.
    EXPECT_LE(std::stod(match[1]), std::stod(match[2]));
    EXPECT_LE(std::stod(match[2]), std::stod(match[3]));

    CComBSTR after;
    // The path outlives Close, unlike the null path before the first Open.
    ASSERT_HRESULT_SUCCEEDED(setup->get_FilePath(&after));
    EXPECT_STREQ(after, path.c_str());
}

TEST_F(FileLoggerTest, RefusesWhatItsStateDoesNotAllow)
{
    // Nothing has been opened yet, so the helper throws and both the code and the text must reach
    // the caller.
    EXPECT_EQ(logger->Log(CComBSTR(L"early")), static_cast<HRESULT>(0x800455F2));
    EXPECT_EQ(errorDescription(), L"The log file is not open ");

    ASSERT_HRESULT_SUCCEEDED(setup->Open(CComBSTR(path.c_str())));
    const std::wstring other = (folder / L"other.log").wstring();
    EXPECT_EQ(setup->Open(CComBSTR(other.c_str())), static_cast<HRESULT>(0x800455F0));
    EXPECT_EQ(errorDescription(), L"The logger is already open on file '" + path + L"'");
    // The refused Open must leave the first file open and usable.
    EXPECT_HRESULT_SUCCEEDED(logger->Log(CComBSTR(L"still open")));

    // Another writer is refused while this one holds the file.
    CComPtr<IKV_Logger> second = create();
    // A second object with its own stream. The refusal comes from the sharing mode of the file, so
    // it applies even within one process.
    CComPtr<IKV_FileLoggerSetup> secondSetup;
    ASSERT_HRESULT_SUCCEEDED(second.QueryInterface(&secondSetup));
    EXPECT_EQ(secondSetup->Open(CComBSTR(path.c_str())), static_cast<HRESULT>(0x800455F1));
    EXPECT_EQ(errorDescription(), L"Failed to open file  " + path);
    CComBSTR secondPath;
    ASSERT_HRESULT_SUCCEEDED(secondSetup->get_FilePath(&secondPath));
    // A failed Open does not record its path.
    EXPECT_FALSE(secondPath);

    ASSERT_HRESULT_SUCCEEDED(setup->Close());
    EXPECT_EQ(logger->Log(CComBSTR(L"late")), static_cast<HRESULT>(0x800455F2));
    // The same call succeeds once the first logger has let go of the file.
    EXPECT_HRESULT_SUCCEEDED(secondSetup->Open(CComBSTR(path.c_str())));
    secondSetup->Close();

    CComPtr<ISupportErrorInfo> support;
    ASSERT_HRESULT_SUCCEEDED(logger.QueryInterface(&support));
    // Errors of both interfaces are reported under IID_IKV_Logger, so just that one is claimed.
    // Failures of Open still carry a description, as checked above.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IKV_Logger), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IKV_FileLoggerSetup), S_FALSE);
}

TEST_F(FileLoggerTest, OneDispatchServesBothInterfaces)
{
    CComPtr<IDispatch> dispatch;
    ASSERT_HRESULT_SUCCEEDED(logger.QueryInterface(&dispatch));
    // The high word is the interface's position in the class's list, counted from 1, and the low
    // word is the member's own identifier. Close is member 2 of the second interface, hence
    // 0x00020002.
    const struct {
        const wchar_t* name;
        DISPID id;
    } members[] = {{L"Log", 0x00010001}, {L"Open", 0x00020001}, {L"Close", 0x00020002}, {L"FilePath", 0x00020003}};
    for (const auto& member : members) {
        LPOLESTR name = const_cast<LPOLESTR>(member.name);
        DISPID id = 0;
        ASSERT_HRESULT_SUCCEEDED(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id));
        EXPECT_EQ(id, member.id) << member.name;
    }

    CComVariant file(path.c_str());
    // One positional argument and no named ones.
    DISPPARAMS openArguments{&file, nullptr, 1, 0};
    ASSERT_HRESULT_SUCCEEDED(dispatch->Invoke(0x00020001, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                              &openArguments, nullptr, nullptr, nullptr));
    DISPPARAMS none{};
    CComVariant filePath;
    // FilePath is a property, so it is called with the property-get flag and its value comes back
    // in the result variant.
    ASSERT_HRESULT_SUCCEEDED(dispatch->Invoke(0x00020003, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                              &filePath, nullptr, nullptr));
    EXPECT_STREQ(filePath.bstrVal, path.c_str());
    CComVariant text(L"through dispatch");
    DISPPARAMS logArguments{&text, nullptr, 1, 0};
    EXCEPINFO exception{};
    ASSERT_HRESULT_SUCCEEDED(dispatch->Invoke(0x00010001, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                              &logArguments, nullptr, &exception, nullptr));
    // A plain identifier of the default interface, as its type library gives it, reaches it too.
    CComVariant plain(L"plain identifier");
    DISPPARAMS plainArguments{&plain, nullptr, 1, 0};
    // Identifier 1 has a high word of 0, which is no position in the list, so the call falls
    // through to IKV_Logger, where 1 is Log.
    ASSERT_HRESULT_SUCCEEDED(dispatch->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &plainArguments,
                                              nullptr, &exception, nullptr));
    ASSERT_HRESULT_SUCCEEDED(setup->Close());
    // The colon in front and the line end behind show that the text arrived complete, whatever the
    // time before it.
    EXPECT_NE(fileBytes().find(": through dispatch\r\n"), std::string::npos);
    EXPECT_NE(fileBytes().find(": plain identifier\r\n"), std::string::npos);
}

} // namespace

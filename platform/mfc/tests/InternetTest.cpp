// The internet session over WinInet against a small HTTP listener of the test's own on the
// loopback address: options set and read back, a download measured by seeking, an HTTP error
// status, a refused port.
#include <afxinet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <winsock2.h>

namespace {

// Plays an update check from both ends: a listener thread serves one fixed file over real sockets,
// and a session with the check's time-outs fetches it through MFC's internet classes. Each test
// that needs a server builds its own listener, asks it for a URL with the port the system picked,
// and opens that URL. The listener must outlive the requests made to it, as its destructor closes
// the port and joins the thread. Failures to connect come back as thrown exceptions, which the
// tests delete themselves.
const char versionBody[] = "[Version]\r\nProgram=7.4.0.0\r\nLink=http://example.invalid/download\r\n";

// Answers GET requests until stopped: "/version.ini" with the body above, anything else 404.
class HttpListener
{
public:
    HttpListener()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // The port stays 0, so bind takes a free one and tests don't collide over a fixed number;
        // getsockname then reads back which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        int length = sizeof(address);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        listen(m_socket, 4);
        // Started last, when the socket is listening and the members are initialised, since
        // serve() uses them at once.
        m_thread = std::thread([this] { serve(); });
    }
    ~HttpListener()
    {
        m_stopping = true;
        // Closing the socket ends a blocked accept() with INVALID_SOCKET, which lets serve()
        // return; without it join() would wait for a client that never comes.
        closesocket(m_socket);
        m_thread.join();
        WSACleanup();
    }

    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    std::atomic<int> requests{0};
    std::string lastRequest;

private:
    void serve()
    {
        while (!m_stopping)
        {
            SOCKET client = accept(m_socket, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                return;
            std::string request;
            char chunk[1024];
            // TCP may deliver the header in pieces, so it is gathered up to the blank line that
            // ends it. A client that hangs up early breaks the loop, and what came so far is still
            // counted and answered.
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                int got = recv(client, chunk, sizeof(chunk), 0);
                if (got <= 0)
                    break;
                request.append(chunk, got);
            }
            // Stored before the counter goes up and before the reply is sent, so a test that has
            // its answer and reads the counter also sees this string complete.
            lastRequest = request;
            ++requests;
            // Searching backwards from position 0 can match only at the start. The space after the
            // path makes it match whole: "/version.ini2" gets the 404.
            bool found = request.rfind("GET /version.ini ", 0) == 0;
            std::string body = found ? versionBody : "<html>missing</html>";
            std::string reply = std::string(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                                "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body;
            send(client, reply.data(), static_cast<int>(reply.size()), 0);
            shutdown(client, SD_SEND);
            closesocket(client);
        }
    }

    SOCKET m_socket;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// The update check's session: its options and flags.
class UpdateSession : public CInternetSession
{
public:
    UpdateSession() : CInternetSession(nullptr, 1, PRE_CONFIG_INTERNET_ACCESS, nullptr, nullptr, 0)
    {
        // Results are ignored here, as an option may be refused; the first test sets them again to
        // look at the answers.
        for (const auto& option : options)
            SetOption(option.id, option.value);
    }
    struct Option
    {
        DWORD id, value;
    };
    static constexpr Option options[] = {{INTERNET_OPTION_CONNECT_TIMEOUT, 30000},
                                         {INTERNET_OPTION_SEND_TIMEOUT, 5000},
                                         {INTERNET_OPTION_RECEIVE_TIMEOUT, 60000},
                                         {INTERNET_OPTION_CONNECT_BACKOFF, 500},
                                         {INTERNET_OPTION_CONNECT_RETRIES, 5}};
};

const DWORD downloadFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_BINARY;

// Wine's WinInet keeps the connect time-out of a session and reads it back; it refuses the
// connect back-off (ERROR_INTERNET_INVALID_OPTION) and answers the query of the others on a
// session handle with ERROR_INTERNET_INCORRECT_HANDLE_TYPE. What it reads back is what was set.
TEST(MfcInternet, OptionsSetOnTheSessionReadBack)
{
    UpdateSession session;
    for (const auto& option : UpdateSession::options)
    {
        // Only the connect back-off may be refused.
        EXPECT_TRUE(session.SetOption(option.id, option.value) || option.id == INTERNET_OPTION_CONNECT_BACKOFF)
            << option.id;
        DWORD value = 0;
        // A failed query is accepted for every option but the connect time-out, which has to read
        // back.
        if (session.QueryOption(option.id, value))
            EXPECT_EQ(value, option.value) << option.id;
        else
            EXPECT_NE(option.id, static_cast<DWORD>(INTERNET_OPTION_CONNECT_TIMEOUT));
    }
}

TEST(MfcInternet, DownloadIsMeasuredBySeekingToTheEndAndRead)
{
    HttpListener listener;
    UpdateSession session;
    CInternetFile* file = session.OpenURL(listener.url("/version.ini").c_str(), 1, downloadFlags);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->IsKindOf(RUNTIME_CLASS(CHttpFile)));
    EXPECT_TRUE(file->IsKindOf(RUNTIME_CLASS(CStdioFile)));
    DWORD status = 0;
    EXPECT_TRUE(static_cast<CHttpFile*>(file)->QueryInfoStatusCode(status));
    EXPECT_EQ(status, 200u);

    // The position at the end is the length: 66 bytes, the array without its terminating null.
    ULONGLONG length = file->SeekToEnd();
    EXPECT_EQ(length, sizeof(versionBody) - 1);
    file->SeekToBegin();
    // Eight bytes more than the length, so a Read that returned too much would show. It gives 66
    // of the 74 asked for, and the resize cuts the padding before the comparison.
    std::string body(static_cast<size_t>(length) + 8, '\0');
    UINT read = file->Read(body.data(), static_cast<UINT>(body.size()));
    body.resize(read);
    EXPECT_EQ(body, versionBody);
    EXPECT_EQ(file->Read(body.data(), 1), 0u);  // at the end

    // Skips "[V", so the first line read is the rest of "[Version]" without its line end.
    file->Seek(2, CFile::begin);  // back again, then by lines
    CString line;
    EXPECT_TRUE(file->ReadString(line));
    EXPECT_STREQ(line, "ersion]");
    file->Close();
    delete file;
    // Seeking back and reading again was served without a second request.
    EXPECT_EQ(listener.requests.load(), 1);
    EXPECT_NE(listener.lastRequest.find("GET /version.ini HTTP/1.1"), std::string::npos);
}

TEST(MfcInternet, HttpErrorStatusGivesTheServersPageWithItsStatus)
{
    HttpListener listener;
    UpdateSession session;
    CInternetFile* file = session.OpenURL(listener.url("/missing.ini").c_str(), 1, downloadFlags);
    // A 404 is an answer, not a failure to connect: OpenURL returns a file and doesn't throw.
    ASSERT_NE(file, nullptr);
    DWORD status = 0;
    EXPECT_TRUE(static_cast<CHttpFile*>(file)->QueryInfoStatusCode(status));
    EXPECT_EQ(status, 404u);
    // The length of "<html>missing</html>": 6 + 7 + 7.
    EXPECT_EQ(file->GetLength(), 20u);
    delete file;
}

TEST(MfcInternet, RefusedPortThrowsAnInternetExceptionWithTheContext)
{
    // A port of a listener that is gone: nothing listens there any more.
    std::string url;
    {
        // The inner block ends the listener before the session tries its port.
        HttpListener gone;
        url = gone.url("/version.ini");
    }
    UpdateSession session;
    bool caught = false;
    try
    {
        // The delete matters only if the open succeeds unexpectedly; caught then stays false and
        // the last check fails.
        delete session.OpenURL(url.c_str(), 7, downloadFlags);
    }
    catch (CFileException* e)
    {
        e->Delete();
        FAIL() << "a file exception";
    }
    catch (CInternetException* e)
    {
        caught = true;
        // 7 is the context given to OpenURL, distinct from the session's own 1, so this tells
        // which of the two the exception carries.
        EXPECT_EQ(e->m_dwContext, 7u);
        EXPECT_EQ(e->m_dwError, static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
        char text[256];
        EXPECT_TRUE(e->GetErrorMessage(text, sizeof(text)));
        e->Delete();
    }
    EXPECT_TRUE(caught);
}

TEST(MfcInternet, ClosedSessionOpensNothing)
{
    UpdateSession session;
    session.Close();
    session.Close();  // twice is harmless
    try
    {
        delete session.OpenURL("http://127.0.0.1:1/", 1, downloadFlags);
        ADD_FAILURE() << "opened";
    }
    catch (CInternetException* e)
    {
        // The error concerns the closed handle and not the connection, so the address in the call
        // plays no part.
        EXPECT_EQ(e->m_dwError, static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_STATE));
        e->Delete();
    }
}

} // namespace

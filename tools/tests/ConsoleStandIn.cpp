// A stand-in of AppKavrel.exe for the board helper's test (board-helper): a main frame with an MDI
// client whose console worksheets open and close as the lines on its input say, each said done
// on its output:
//   open    a worksheet "Road chip Console"
//   close   the console worksheets closed
//   hide    the main frame hidden for a second, then shown (a moment without a main frame)
//   quit    the program ends
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr UINT kCommand = WM_APP + 1;
constexpr UINT_PTR kShowAgain = 1;
constexpr const char* kCommands[] = {"open", "close", "hide", "quit"};
enum Command { Open, Close, Hide, Quit };

HWND client = nullptr;

void done(const char* command)
{
    std::printf("done %s\n", command);
    std::fflush(stdout);
}

LRESULT CALLBACK frameProcedure(HWND frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        CLIENTCREATESTRUCT mdi{};
        client = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 600, 400, frame,
                                 nullptr, GetModuleHandleA(nullptr), &mdi);
        return client ? 0 : -1;
    }
    case kCommand:
        switch (wParam) {
        case Open:
            CreateMDIWindowA("KvConsoleStandIn", "Road chip Console", WS_VISIBLE, 0, 0, 300, 200, client,
                             GetModuleHandleA(nullptr), 0);
            break;
        case Close:
            while (HWND child = GetWindow(client, GW_CHILD))
                SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
            break;
        case Hide:
            ShowWindow(frame, SW_HIDE);
            SetTimer(frame, kShowAgain, 1000, nullptr);
            return 0;
        case Quit:
            DestroyWindow(frame);
            break;
        }
        done(kCommands[wParam]);
        return 0;
    case WM_TIMER:
        KillTimer(frame, kShowAgain);
        ShowWindow(frame, SW_SHOW);
        done(kCommands[Hide]);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefFrameProcA(frame, client, message, wParam, lParam);
}

LRESULT CALLBACK childProcedure(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefMDIChildProcA(child, message, wParam, lParam);
}

// The input's lines, handed to the frame's thread as commands.
DWORD WINAPI readCommands(void* frame)
{
    std::string line;
    char c;
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &read, nullptr) && read == 1) {
        if (c != '\n') {
            if (c != '\r')
                line += c;
            continue;
        }
        for (WPARAM command = Open; command <= Quit; ++command)
            if (line == kCommands[command])
                PostMessageA(static_cast<HWND>(frame), kCommand, command, 0);
        line.clear();
    }
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSA frameClass{};
    frameClass.lpfnWndProc = frameProcedure;
    frameClass.hInstance = instance;
    frameClass.lpszClassName = "KvFrameStandIn";
    WNDCLASSA childClass = frameClass;
    childClass.lpfnWndProc = childProcedure;
    childClass.lpszClassName = "KvConsoleStandIn";
    if (!RegisterClassA(&frameClass) || !RegisterClassA(&childClass))
        return 1;
    HWND frame = CreateWindowExA(0, frameClass.lpszClassName, "Consoles stand-in", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 640, 480, nullptr, nullptr, instance, nullptr);
    if (!frame)
        return 1;
    CloseHandle(CreateThread(nullptr, 0, readCommands, frame, 0, nullptr));
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

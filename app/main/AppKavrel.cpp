// The GUI program AppKavrel.exe: its one application object.
#include <afxwin.h>

#include "AppKavrelApp.h"

namespace {

AppKavrelApp theApp;

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    return AfxWinMain(instance, previous, commandLine, show);
}

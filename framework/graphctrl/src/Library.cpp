// The library's static objects, built in this order when it loads and destroyed in reverse
// order when it unloads.
#include "Library.h"

#include "zfw/graph/FontFactory.h"
#include "zfw/graph/PenFactory.h"
#include "zfw/graph/String.h"

// The linker supplies this symbol and places it at the start of the loaded module, so its address
// matters and not its contents.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace Zfw::Graph {

std::list<Fonts::Font*> Fonts::FontFactory::m_Fonts;

namespace {

// Windows gives the same number to everyone who registers the same text, so another module can
// recognise these messages by registering the same names.
const UINT g_selChangedMessage = ::RegisterWindowMessageA("WM_GRAPH_CTRL_SEL_CHANGED");
const UINT g_repaintMessage = ::RegisterWindowMessageA("WM_GRAPH_CTRL_REPAINT");
char g_defaultToolText[] = "It is default TT text";

} // namespace

std::list<Pens::Pen*> Pens::PenFactory::m_Pens;

const string string::ms_EMPTY_STRING;
const string string::ms_NEW_LINE_SYMBOLS_STRING(L"\n\r", 2);
const long string::ms_NPOS_FFFFFFFF = -1;
const wchar_t string::ms_SLASH_N = L'\n';
const wchar_t string::ms_SLASH_R = L'\r';
const wchar_t string::ms_SLASH_T = L'\t';
const wchar_t string::ms_SPACE = L' ';
const wchar_t string::ms_0 = L'0', string::ms_1 = L'1', string::ms_2 = L'2', string::ms_3 = L'3',
              string::ms_4 = L'4', string::ms_5 = L'5', string::ms_6 = L'6', string::ms_7 = L'7',
              string::ms_8 = L'8', string::ms_9 = L'9';
const unsigned long string::ms_WCHAR_SIZE_2 = 2;

UINT Library::selChangedMessage() { return g_selChangedMessage; }

UINT Library::repaintMessage() { return g_repaintMessage; }

// Hands out the static buffer itself: a caller must not free it, and writing through the pointer
// changes the text for later callers.
char* Library::defaultToolText() { return g_defaultToolText; }

// A module handle is the module's base address, so this names the library even when an executable
// loaded it.
HINSTANCE Library::module() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

} // namespace Zfw::Graph

#pragma once

// The records the diagram window keeps between messages: the grid settings, where the pointer
// is and what lies under it, and the state of a drag.
#include <afxwin.h>

#include "zfw/graph/Connection.h"
#include "zfw/graph/Entry.h"

namespace Zfw::Graph {

// Nine 32-bit values, in this order; the scaled steps follow the zoom.
struct GridSettings {
    long shown = 0;
    long style = 1; // 0 lines, 1 crosses, 2 dots, 3 none
    COLORREF colour = 0;
    long overEntries = 0;
    long baseStepX = 64;
    long baseStepY = 64;
    long zoom = 100;
    long stepX = 64;
    long stepY = 64;
};

enum CursorState {
    CursorNone = 0,
    CursorEntryHandle = 1,
    CursorEntryMove = 2,
    CursorConnectionEnd = 3,
    CursorConnectionLine = 4,
    CursorConnectionPoint = 5,
    CursorConnectionMove = 6,
    CursorByController = 7,
};

// The cursor the pointer's place asks for, and the item it concerns.
struct HoverCursor {
    // IDC_SIZEWE, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEALL, then the library's 1000-1003.
    HCURSOR cursors[9] = {};
    int state = CursorNone;
    Entry::Ptr entry;
    Connection::Ptr connection;
    unsigned long handle = 0;
    unsigned long first = 0, second = 0; // point or segment indices
};

struct PointerState {
    UINT keyFlags = 0;
    bool control = false, shift = false, neither = true;
    CPoint lastClient;
    bool inClient = false, inDrawingArea = false;
    CPoint document{-1, -1}, work{-1, -1};
    Entry::List entries;
    Entry::HitMap entryHits;
    Connection::HitList connections;
    Connection::HitMap connectionHits;
    bool entriesUnder = false, connectionsUnder = false, nothingUnder = true, somethingUnder = false,
         selectedUnder = false;
    HoverCursor cursor;
};

// Why the window holds the mouse capture; it lets go when the last reason goes.
enum CaptureReason { CaptureMove = 0, CaptureUnused = 1, CaptureHandleDrag = 2, CaptureBandLeft = 3, CaptureBandRight = 4 };

struct DragState {
    bool moveArmed = false, moveFirstStep = false;
    bool handleDragActive = false, handleDragFirstStep = false;
    CPoint moveOrigin, handleOrigin;
    CPoint bandOriginDocument, bandOriginWork;
    bool capture[5] = {};
    bool scrollHorizontal = false, scrollToLeft = false, scrollVertical = false, scrollToTop = false;
    UINT_PTR timerId = 0;
};

// An item that asked for all mouse input of the window.
struct MouseCapture {
    bool enabled = false;
    bool holderIsEntry = false;
    Entry::Ptr entry;
    Connection::Ptr connection;
    bool holderIsConnection = false;
};

} // namespace Zfw::Graph

#pragma once

#include <list>

#include "zfw/ctrl/CellInterfaces.h"
#include "zfw/ctrl/String.h"
#include "ztk/auto_ptr.h"

namespace Zfw::Ctrl {

using Object = ztk::auto_ptr<ztk::ref_obj>;

enum ELabelEditSource { EditByF2Key = 0, EditByClick = 1, EditByDoubleClick = 2, EditByOperation = 3 };

enum EntryQueryFlag {
    EntryQueryAppearance = 1,
    EntryQueryCheck = 2,
    EntryQueryCheckGrayed = 4,
    EntryQueryChildCount = 8,
    EntryQueryChildren = 16,
    EntryQueryOtherObjects = 32,
    EntryQueryAll = 63
};

enum SubitemQueryFlag {
    SubitemQueryType = 1,
    SubitemQueryStyle = 2,
    SubitemQueryText = 4,
    SubitemQueryDrawer = 8,
    SubitemQueryHandler = 16,
    SubitemQueryAlignment = 32,
    SubitemQueryAll = 63
};

// One row's answers; the control resets the parts it asks for before the call.
struct MainEntryParameters {
    bool wholeRow = false;
    int imageWithChildren = 0;
    int imageWithoutChildren = 0;
    bool hasCheckBox = false;
    bool checkBoxChecked = false;
    bool checkBoxGrayed = false;
    unsigned long childCount = 0;
    std::list<Object> children;
    std::list<Object> otherObjects; // ancestors, top-level first
};

// Colour kinds: text and background of an unselected cell, of a selected cell while the
// control is active, and while it is not.
enum ColorKind { TextColor = 0, BackColor = 1, SelTextColor = 2, SelBackColor = 3, InactiveSelTextColor = 4,
                 InactiveSelBackColor = 5, ColorKindCount = 6 };

enum ClipMode { ClipAtEnd = 0, ClipInMiddle = 1, ClipAtStart = 2 };

struct CellStyle {
    COLORREF colors[ColorKindCount] = {0x000000, 0xFFFFFF, 0x000000, 0xFF0000, 0x000000, 0xFF0000};
    bool bold = false;
    bool italic = false;
    bool cornerMark = false;
    bool editFlag = true;
    int clipMode = ClipAtEnd;
};

enum CellType { TextCell = 0, DrawerCell = 1, HandlerCell = 2 };

// One cell's answers; the control presets the parts it asks for.
struct MainSubitemParameters {
    int cellType = TextCell;
    int alignment = 0; // 0 left, 1 centred, 2 right, other: the whole cell
    CellStyle style;
    string text;
    ICellDrawer* drawer = nullptr;
    ICellHandler* cellHandler = nullptr;
};

struct ToolTipTextParams {
    string text;
    int width = 0;
    int height = 0;
    COLORREF textColor = 0;
    COLORREF backColor = 0;
    CFont* font = nullptr;
    bool bold = false;
    bool italic = false;
};

// A header column as the client describes it; built inline so that clients create it.
class ColumnHdr : public ztk::ref_obj {
public:
    ColumnHdr() = default;
    ColumnHdr(const string& title_, int width_, int identifier_, bool flag_ = false)
        : title(title_), width(width_), identifier(identifier_), flag(flag_)
    {
    }

    string title;
    int width = 0;
    int identifier = 0;
    bool flag = false; // rows sorted by this column are ordered by onGetFirstLessData
};

} // namespace Zfw::Ctrl

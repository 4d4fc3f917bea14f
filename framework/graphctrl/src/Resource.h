#pragma once

// The connection cursors (16 x 16, monochrome).
#define IDC_GRAPH_CROSS 1000        // two thick crossing diagonals: a free connection to move
#define IDC_GRAPH_BENT_ARROWS 1001  // a line with two bends, arrow heads at both ends: an end
#define IDC_GRAPH_FOUR_ARROWS 1002  // a cross with four arrow heads: a segment
#define IDC_GRAPH_CIRCLED_CROSS 1003 // a circle with a cross: a point on a straight run
// The zoom dialog and its combo box.
#define IDD_GRAPH_ZOOM 1000
#define IDC_GRAPH_COMBO_ZOOM 1000

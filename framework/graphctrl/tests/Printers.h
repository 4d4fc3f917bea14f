#pragma once

// Readable failure output for the MFC value types.
#include <ostream>

#include <afxwin.h>

inline void PrintTo(const CPoint& p, std::ostream* out) { *out << "(" << p.x << "," << p.y << ")"; }
inline void PrintTo(const CSize& s, std::ostream* out) { *out << s.cx << "x" << s.cy; }
inline void PrintTo(const CRect& r, std::ostream* out)
{
    *out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

/*
 * Adds constructors, comparison and arithmetic to the Win32 point, size and rectangle structures
 * without adding fields. Most of the inline members only rearrange arguments: they lead to a few
 * functions such as offset, inflate and set_rect, with subtraction passed on as negated amounts.
 * Operands are taken as the plain structures, so raw Win32 values work as well as these classes.
 */
#pragma once

#include <windows.h>

#include "ztk/string.h"

namespace ztk {

// The plain Windows structures, so values pass to and from Win32 unchanged.
using t_point = POINT;
using t_size = SIZE;
using t_rect = RECT;

class ZTK_API point : public t_point {
public:
    // Coordinates start at zero, where a bare POINT would be left uninitialised.
    point() : point(0, 0) {}
    point(long x, long y) : t_point{x, y} {}
    point(const t_point& p) : t_point(p) {}
    // Maps cx to x and cy to y. The constructor is implicit, so a size can stand where a point is
    // expected.
    point(const t_size& s) : t_point{s.cx, s.cy} {}

    bool operator==(const t_point& p) const { return x == p.x && y == p.y; }
    bool operator!=(const t_point& p) const { return !(*this == p); }
    point& operator+=(const t_point& p) { return offset(p.x, p.y); }
    point& operator+=(const t_size& s) { return offset(s.cx, s.cy); }
    // Subtracting (2, 3) calls offset(-2, -3).
    point& operator-=(const t_point& p) { return offset(-p.x, -p.y); }
    point& operator-=(const t_size& s) { return offset(-s.cx, -s.cy); }
    point& offset(long dx, long dy);
    point& offset(const t_point& p) { return offset(p.x, p.y); }
    point& offset(const t_size& s) { return offset(s.cx, s.cy); }

    // The format receives x and y.
    string to_string(const char* format) const;
};

class ZTK_API size : public t_size {
public:
    size() : size(0, 0) {}
    size(long cx, long cy) : t_size{cx, cy} {}
    // The reverse of the point constructor: x becomes cx and y becomes cy.
    size(const t_point& p) : t_size{p.x, p.y} {}
    size(const t_size& s) : t_size(s) {}

    bool operator==(const t_size& s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(const t_size& s) const { return !(*this == s); }
    size& operator+=(const t_size& s);
    size& operator-=(const t_size& s);

    // The format receives cx and cy.
    string to_string(const char* format) const;
};

class ZTK_API rect : public t_rect {
public:
    // All zero, so a default rectangle is both null and empty.
    rect() : rect(0, 0, 0, 0) {}
    rect(long left, long top, long right, long bottom) : t_rect{left, top, right, bottom} {}
    rect(const t_point& top_left, const t_size& extent);
    rect(const t_point& top_left, const t_point& bottom_right);
    rect(const t_rect& r) : t_rect(r) {}

    void set_rect(long left, long top, long right, long bottom);
    void set_rect(const t_point& top_left, const t_size& extent);
    void set_rect(const t_point& top_left, const t_point& bottom_right);
    void set_rect(const t_rect& r) { *this = r; }
    void set_empty() { set_rect(0, 0, 0, 0); }

    // Negative when the edges are swapped: left 10 and right 4 give -6. get_height and get_size
    // behave the same way.
    long get_width() const { return right - left; }
    long get_height() const { return bottom - top; }
    size get_size() const { return size(get_width(), get_height()); }
    // References into the rectangle, which stores its corners as two points.
    t_point& get_top_left() { return reinterpret_cast<t_point*>(this)[0]; }
    // RECT holds left, top, right and bottom as four LONGs in a row and POINT takes two, so index
    // 1 covers right and bottom. Writing through the reference changes the rectangle.
    t_point& get_bottom_right() { return reinterpret_cast<t_point*>(this)[1]; }
    const t_point& get_top_left() const { return reinterpret_cast<const t_point*>(this)[0]; }
    const t_point& get_bottom_right() const { return reinterpret_cast<const t_point*>(this)[1]; }
    point get_top_right() const { return point(right, top); }
    point get_bottom_left() const { return point(left, bottom); }
    // Integer division drops the half toward zero: edges 1 and 4 give 2, edges -4 and -1 give -2.
    point get_center() const { return point((left + right) / 2, (top + bottom) / 2); }

    // Empty unless left < right and top < bottom.
    bool is_empty() const { return !(left < right && top < bottom); }
    // Stricter than is_empty: (5, 5, 5, 5) is empty but not null.
    bool is_null() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The right and bottom edges are outside.
    bool is_point_in_rect(const t_point& p) const;

    // Hands dx to the left and right sides alike, and dy to the top and bottom.
    void inflate(long dx, long dy) { inflate(dx, dy, dx, dy); }
    void inflate(const t_size& s) { inflate(s.cx, s.cy); }
    // The argument is not an area here but four separate amounts, one for each side.
    void inflate(const t_rect& r) { inflate(r.left, r.top, r.right, r.bottom); }
    void inflate(long l, long t, long r, long b);
    // Shrinking is growing by negative amounts: deflate(2, 3) ends up as inflate(-2, -3, -2, -3).
    void deflate(long dx, long dy) { inflate(-dx, -dy); }
    void deflate(const t_size& s) { inflate(-s.cx, -s.cy); }
    void deflate(const t_rect& r) { inflate(-r.left, -r.top, -r.right, -r.bottom); }
    void deflate(long l, long t, long r, long b) { inflate(-l, -t, -r, -b); }
    void offset(long dx, long dy);
    void offset(const t_point& p) { offset(p.x, p.y); }
    void offset(const t_size& s) { offset(s.cx, s.cy); }
    void normalize();

    // The Windows rectangle operations; false when the result is empty.
    bool set_intersect(const t_rect& a, const t_rect& b);
    bool set_union(const t_rect& a, const t_rect& b);
    bool set_subtract(const t_rect& a, const t_rect& b);

    rect& operator=(const t_rect& r);
    bool operator==(const t_rect& r) const;
    bool operator!=(const t_rect& r) const { return !(*this == r); }
    rect& operator+=(const t_point& p) { offset(p); return *this; }
    // Adding a size moves the rectangle; it does not enlarge it. Use inflate for that.
    rect& operator+=(const t_size& s) { offset(s); return *this; }
    rect& operator-=(const t_point& p) { offset(-p.x, -p.y); return *this; }
    rect& operator-=(const t_size& s) { offset(-s.cx, -s.cy); return *this; }
    // Unlike a point or size, a rectangle on the right changes the sides through inflate. It
    // neither moves the rectangle nor forms a union, which is what |= is for.
    rect& operator+=(const t_rect& r) { inflate(r); return *this; }
    rect& operator-=(const t_rect& r) { deflate(r); return *this; }
    rect& operator&=(const t_rect& r);
    rect& operator|=(const t_rect& r);

    // The format receives left, top, right and bottom.
    string to_string(const char* format) const;
};

// Returns a rectangle and no success flag, unlike set_intersect; test the result with is_empty.
ZTK_API rect operator&(const rect& a, const rect& b);
ZTK_API rect operator|(const rect& a, const rect& b);
// These four take the rectangle as const and return a new one, so the operand keeps its place; +=
// and -= change it directly.
ZTK_API rect operator+(const rect& r, const t_point& p);
ZTK_API rect operator+(const rect& r, const t_size& s);
ZTK_API rect operator-(const rect& r, const t_point& p);
ZTK_API rect operator-(const rect& r, const t_size& s);

} // namespace ztk

/*
 * Adds arithmetic, comparison and formatting to points, sizes and rectangles. A rectangle holds
 * its edges rather than an extent, and its right and bottom edges lie outside it. Intersection,
 * union and subtraction are left to the Windows rectangle functions. The compound operators change
 * the object, while the free operators return a new one.
 */
#include "ztk/geometry.h"

#include <utility>

namespace ztk {

point& point::offset(long dx, long dy)
{
    x += dx;
    y += dy;
    return *this;
}

string point::to_string(const char* format) const
{
    string text;
    // The format must take two values, in the order x, y.
    text.format(format, x, y);
    return text;
}

size& size::operator+=(const t_size& s)
{
    cx += s.cx;
    cy += s.cy;
    return *this;
}

size& size::operator-=(const t_size& s)
{
    cx -= s.cx;
    cy -= s.cy;
    return *this;
}

string size::to_string(const char* format) const
{
    string text;
    text.format(format, cx, cy);
    return text;
}

// The corner (10, 20) with extent (30, 40) gives the edges 10, 20, 40, 60.
rect::rect(const t_point& top_left, const t_size& extent)
    : rect(top_left.x, top_left.y, top_left.x + extent.cx, top_left.y + extent.cy)
{
}

rect::rect(const t_point& top_left, const t_point& bottom_right)
    : rect(top_left.x, top_left.y, bottom_right.x, bottom_right.y)
{
}

void rect::set_rect(long l, long t, long r, long b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void rect::set_rect(const t_point& top_left, const t_size& extent)
{
    *this = rect(top_left, extent);
}

void rect::set_rect(const t_point& top_left, const t_point& bottom_right)
{
    *this = rect(top_left, bottom_right);
}

bool rect::is_point_in_rect(const t_point& p) const
{
    // Half-open, so neighbours sharing an edge never both claim a point: edges 0 and 10 take in 0
    // and 9 but not 10. While left exceeds right no point matches, so normalize such a rectangle
    // first.
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

void rect::inflate(long l, long t, long r, long b)
{
    // Positive amounts move each edge outwards and negative ones move it inwards.
    left -= l;
    top -= t;
    right += r;
    bottom += b;
}

void rect::offset(long dx, long dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

void rect::normalize()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

bool rect::set_intersect(const t_rect& a, const t_rect& b)
{
    // Without an overlap the result becomes all zeros and the call returns false.
    return IntersectRect(this, &a, &b) != FALSE;
}

bool rect::set_union(const t_rect& a, const t_rect& b)
{
    // An empty operand is left out of the union; false means that the result is empty.
    return UnionRect(this, &a, &b) != FALSE;
}

bool rect::set_subtract(const t_rect& a, const t_rect& b)
{
    // The remainder must itself be a rectangle: removing edges 5 to 10 from 0 to 10 at full height
    // leaves 0 to 5, while cutting out a corner leaves a as it was.
    return SubtractRect(this, &a, &b) != FALSE;
}

rect& rect::operator=(const t_rect& r)
{
    set_rect(r.left, r.top, r.right, r.bottom);
    return *this;
}

bool rect::operator==(const t_rect& r) const
{
    return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
}

rect& rect::operator&=(const t_rect& r)
{
    // Copied so that the source stays intact while the result is written over this object.
    const rect self(*this);
    set_intersect(self, r);
    return *this;
}

rect& rect::operator|=(const t_rect& r)
{
    const rect self(*this);
    set_union(self, r);
    return *this;
}

string rect::to_string(const char* format) const
{
    string text;
    text.format(format, left, top, right, bottom);
    return text;
}

rect operator&(const rect& a, const rect& b)
{
    rect result;
    result.set_intersect(a, b);
    return result;
}

rect operator|(const rect& a, const rect& b)
{
    rect result;
    result.set_union(a, b);
    return result;
}

rect operator+(const rect& r, const t_point& p)
{
    rect result(r);
    result.offset(p);
    return result;
}

rect operator+(const rect& r, const t_size& s)
{
    rect result(r);
    result.offset(s);
    return result;
}

rect operator-(const rect& r, const t_point& p)
{
    rect result(r);
    result.offset(-p.x, -p.y);
    return result;
}

rect operator-(const rect& r, const t_size& s)
{
    rect result(r);
    result.offset(-s.cx, -s.cy);
    return result;
}

} // namespace ztk

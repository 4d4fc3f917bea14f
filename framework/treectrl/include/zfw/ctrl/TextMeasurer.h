#pragma once

#include "zfw/ctrl/OutputRecords.h"

namespace Zfw::Ctrl {

// The clipping marks of one font variant: "...", ".." and "." with their widths.
struct ClippingDots {
    const wchar_t* text[3] = {L"...", L"..", L"."};
    int length[3] = {3, 2, 1};
    int width[3] = {0, 0, 0};
};

// What a row's cells need of their view port to measure and cut their texts.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual bool isColumnsMode() const = 0;
    virtual int horizontalScrollPos() const = 0;
    virtual bool hasMultiLineRows() const = 0;
    virtual int textWidth(const wchar_t* text, int length, bool bold, bool italic) = 0;
    // The longest head (tail) that fits into width pixels; visible only when a character fits.
    virtual void fitFromStart(const wchar_t* text, int length, int width, bool bold, bool italic,
                              TextFragment& fragment) = 0;
    virtual void fitFromEnd(const wchar_t* text, int length, int width, bool bold, bool italic,
                            TextFragment& fragment) = 0;
    virtual const ClippingDots& clippingDotsFor(bool bold, bool italic) = 0;
    // Scratch buffer of at least n characters, valid until the next call.
    virtual wchar_t* textCalculationBuffer(unsigned long n) = 0;
};

} // namespace Zfw::Ctrl

/*
 * Answers the measuring calls of a row with sums of fixed unit widths, and its mode flags are
 * plain fields that a test may set at any point. The two bool arguments of the measuring calls are
 * ignored.
 */
#pragma once

#include <string>

#include "zfw/ctrl/TextMeasurer.h"

// A view port whose characters are 6 px wide, dots 3 px ("..." = 9).
class FakeMeasurer : public Zfw::Ctrl::TextMeasurer {
public:
    static int unitWidth(wchar_t unit) { return unit == L'.' ? 3 : 6; }

    bool isColumnsMode() const override { return columnsMode; }
    int horizontalScrollPos() const override { return scrollPos; }
    bool hasMultiLineRows() const override { return multiLine; }

    int textWidth(const wchar_t* text, int length, bool, bool) override
    {
        // Keeps the last text measured, embedded zeros included, for tests to compare.
        measured.assign(text, static_cast<size_t>(length));
        int width = 0;
        for (int i = 0; i < length; ++i)
            width += unitWidth(text[i]);
        return width;
    }

    void fitFromStart(const wchar_t* text, int length, int width, bool, bool,
                      Zfw::Ctrl::TextFragment& fragment) override
    {
        // Takes characters while the sum stays within the width: 14 px holds two letters. If none
        // fits, the fragment is invisible and its last index is -1.
        int used = 0, count = 0;
        while (count < length && used + unitWidth(text[count]) <= width)
            used += unitWidth(text[count++]);
        fragment = {count > 0, text, length, 0, width, 0, count - 1};
    }

    void fitFromEnd(const wchar_t* text, int length, int width, bool, bool,
                    Zfw::Ctrl::TextFragment& fragment) override
    {
        // Walks back from the end; if nothing fits, first stays at length and the fragment is
        // invisible.
        int used = 0, first = length;
        while (first > 0 && used + unitWidth(text[first - 1]) <= width)
            used += unitWidth(text[--first]);
        fragment = {first < length, text, length, 0, width, first, length - 1};
    }

    const Zfw::Ctrl::ClippingDots& clippingDotsFor(bool, bool) override { return dots; }

    wchar_t* textCalculationBuffer(unsigned long n) override
    {
        buffer.resize(n);
        return buffer.data();
    }

    bool columnsMode = true;
    int scrollPos = 0;
    bool multiLine = false;
    std::wstring measured;
    std::wstring buffer;
    // The widths must agree with unitWidth, 3 px for each dot.
    Zfw::Ctrl::ClippingDots dots{{L"...", L"..", L"."}, {3, 2, 1}, {9, 6, 3}};
};

#pragma once
// Measuring what a drawing puts on the screen: the pixels one thing adds to a render (found by
// rendering with and without it), where they lie, and how close two things come. The tests use it
// to show that a caption or a point is drawn whole and keeps clear of what is drawn around it.
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace orrery::test {

using Ink = std::vector<juce::Point<int>>;

inline bool differs(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) > tolerance || std::abs(a.getGreen() - b.getGreen()) > tolerance
           || std::abs(a.getBlue() - b.getBlue()) > tolerance || std::abs(a.getAlpha() - b.getAlpha()) > tolerance;
}

// The pixels where two renders of one size differ by more than `tolerance` in some channel: what
// `with` draws that `without` does not.
inline Ink inkDifference(const juce::Image& with, const juce::Image& without, int tolerance = 24)
{
    Ink ink;
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
            if (differs(with.getPixelAt(x, y), without.getPixelAt(x, y), tolerance))
                ink.push_back({ x, y });
    return ink;
}

// The pixels of an image that are not `ground`.
inline Ink inkOver(const juce::Image& image, juce::Colour ground, int tolerance = 24)
{
    Ink ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (differs(image.getPixelAt(x, y), ground, tolerance))
                ink.push_back({ x, y });
    return ink;
}

// The smallest rectangle holding every pixel (empty for no pixels).
inline juce::Rectangle<int> boundsOf(const Ink& ink)
{
    if (ink.empty())
        return {};
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (const juce::Point<int> p : ink) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return { x0, y0, x1 - x0 + 1, y1 - y0 + 1 };
}

// How many pixels apart the nearest pixels of two sets are, counted along the larger of the two
// axes (1: they touch, 2: one clear pixel between); INT_MAX when either set is empty.
inline int closestApproach(const Ink& a, const Ink& b)
{
    int best = INT_MAX;
    for (const juce::Point<int> p : a)
        for (const juce::Point<int> q : b)
            best = std::min(best, std::max(std::abs(p.x - q.x), std::abs(p.y - q.y)));
    return best;
}

} // namespace orrery::test

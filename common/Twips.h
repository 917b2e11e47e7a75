#pragma once

#include <QRect>
#include <QSize>

// The window layouts are given in twips; 15 twips make one logical pixel (Qt scales logical
// pixels to the screen).
namespace Twips {

inline constexpr int PerPixel = 15;

constexpr int ToPixels(int twips) { return twips / PerPixel; }

constexpr QRect Rect(int left, int top, int width, int height)
{
    return QRect(ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height));
}

constexpr QSize Size(int width, int height) { return QSize(ToPixels(width), ToPixels(height)); }

} // namespace Twips

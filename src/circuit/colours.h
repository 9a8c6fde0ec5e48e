#pragma once
// The colours of the window, each defined once, and the lamp's glyph. Some carry meaning: the
// handlers read a mode, a tool or a line button's state back from a button's background, comparing
// it against these exact texts, so a button is always given one of them as it is written here.

#include <QString>

namespace lcs {

// A mode button, a tool or a line being asked about is lit; the idle blue is also the toolbar's.
inline const QString kHighlight = "#AAAA00";
inline const QString kIdle = "#000066";
inline const QString kToolbarGreen = "#558800";
// Text on the toolbar, the palette's lamp and the language chooser; the palette's gate images
// take the dark red of the input rail as their foreground.
inline const QString kButtonText = "#FFFFFF";
inline const QString kPaletteImageText = "#AA0000";

inline const QString kCanvasBackground = "#444444";
inline const QString kInputRail = "#AA0000";
inline const QString kLeftRail = "green";
// Lines: idle (and the value 0 in run mode), the value 1, and the rubber band of a drag.
inline const QString kLineIdle = "#00bfff";
inline const QString kLineOne = "#dc143c";
inline const QString kRubberBand = "#00ff00";
// Line buttons off and on, with their dark number.
inline const QString kLineButtonOff = "#d3d3d3";
inline const QString kLineButtonOn = kHighlight;
inline const QString kLineButtonText = "#000000";
inline const QString kLampDark = "#888888";
inline const QString kLampLit = kHighlight;

// A lamp shows a light bulb, on its palette button and once placed.
inline const QString kLampGlyph = QString::fromUtf8("\U0001F4A1");

}  // namespace lcs

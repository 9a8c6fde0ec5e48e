#pragma once
// Where a point meets a line, and the fixed geometry of gate and lamp terminals.

#include <optional>

#include "circuit/model.h"

namespace lcs {

// A hit: the line number and the segment that was hit.
struct LineHit {
  int line;  // 1-based
  Segment segment;
};

// True when (px, py) hits segment s: strictly inside its span and within 4 pixels of its axis.
// A segment whose ends coincide counts as vertical and is never hit; a diagonal one never is.
bool segment_hit(const Segment& s, int px, int py);

// The first segment hit, lines in number order, segments in stored order.
std::optional<LineHit> first_line_hit(const CircuitModel& m, int px, int py);

// Gate and lamp terminals for a centre (X, Y).
constexpr int kTerminalDx = 13;
constexpr int kInputDy = 10;
constexpr int kReachMargin = 18;  // a gate accepts a line only when X - 18 > open end x
constexpr int kInputRailX = 100;
constexpr int kLeftRailX = 60;
constexpr int kRailTop = 0;
constexpr int kRailBottom = 1400;
constexpr int kLineButtonX = 85;

}  // namespace lcs

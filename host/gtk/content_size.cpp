/*
 * Turns a requested window size into one the screen allows. Each side is rounded and clamped, then
 * width times height times scale squared is kept within MAX_SURFACE_PIXELS.
 */
#include "content_size.h"

#include <algorithm>
#include <cmath>

namespace host::gtk {

namespace {

int fit_side(double value, int limit) {
  limit = std::max(1, limit);
  if (!(value >= 1)) return 1;  // also a NaN
  if (value >= limit) return limit;
  return std::clamp(static_cast<int>(std::lround(value)), 1, limit);
}

}  // namespace

LogicalSize fit_content_size(double width, double height, LogicalSize screen, int scale) {
  long long square = static_cast<long long>(std::max(1, scale)) * std::max(1, scale);
  LogicalSize fitted{fit_side(width, screen.width), fit_side(height, screen.height)};
  fitted.width =
      static_cast<int>(std::min(static_cast<long long>(fitted.width), std::max(1LL, MAX_SURFACE_PIXELS / square)));
  // At scale 2 (square 4), a width of 3000 leaves 536870911 / 12000 = 44739 rows, and the height
  // is cut to that.
  long long rows = MAX_SURFACE_PIXELS / (fitted.width * square);
  fitted.height = static_cast<int>(std::clamp<long long>(fitted.height, 1, std::max(1LL, rows)));
  return fitted;
}

}  // namespace host::gtk

/*
 * Tests fit_content_size, which turns a requested content size in logical pixels into whole pixels
 * that fit the screen and, once scaled, fit within MAX_SURFACE_PIXELS.
 */
#include "content_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace host::gtk {
namespace {

constexpr LogicalSize SCREEN{1280, 1024};

struct Case {
  const char* what;
  double width, height;
  LogicalSize screen;
  int scale;
  LogicalSize fitted;
};

TEST(ContentSize, EachSideStaysWithinTheScreenAndTheSurfaceWithinItsCount) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Sides round to the nearest pixel and never drop below 1. NaN, negative and zero all give 1,
  // and a screen reporting zero size gives 1 by 1. Where the surface limit applies, the width is
  // kept and the height is reduced.
  const Case cases[] = {
      {"within the screen, rounded", 500.4, 399.5, SCREEN, 1, {500, 400}},
      {"the whole screen", 1280, 1024, SCREEN, 1, {1280, 1024}},
      {"larger than the screen", 40000, 40000, SCREEN, 1, {1280, 1024}},
      {"one side larger", 320, 1e9, SCREEN, 2, {320, 1024}},
      {"past every integer", 4294967295.0 * 4294967295.0, inf, SCREEN, 1, {1280, 1024}},
      {"below one pixel", 0.4, 0, SCREEN, 1, {1, 1}},
      {"negative or not a number", -5, std::nan(""), SCREEN, 1, {1, 1}},
      {"a screen as large as X allows", 40000, 40000, {32767, 32767}, 1, {32767, 16384}},
      {"the largest surface", 32767, 16384, {32767, 32767}, 1, {32767, 16384}},
      {"one row more than the largest surface", 32767, 16385, {32767, 32767}, 1, {32767, 16384}},
      {"a surface at scale two", 20000, 20000, {32767, 32767}, 2, {20000, 6710}},
      {"a screen that reports nothing", 300, 200, {0, 0}, 1, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogicalSize fitted = fit_content_size(c.width, c.height, c.screen, c.scale);
    EXPECT_EQ(fitted, c.fitted);
    // Physical size is width times scale by height times scale, computed in long long; at scale
    // two, 20000 by 6710 logical is 40000 by 13420 physical.
    long long physical = static_cast<long long>(fitted.width) * c.scale * fitted.height * c.scale;
    EXPECT_LE(physical, MAX_SURFACE_PIXELS);
  }
}

}  // namespace
}  // namespace host::gtk

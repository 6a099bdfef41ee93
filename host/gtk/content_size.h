#pragma once

namespace host::gtk {

// A window's content size in logical (GTK) pixels.
struct LogicalSize {
  int width = 1;
  int height = 1;
  bool operator==(const LogicalSize&) const = default;
};

// The web process keeps a view's backing surface at 4 bytes per physical pixel and counts its bytes
// in a signed 32-bit number: a view of more pixels than this ends the process.
inline constexpr long long MAX_SURFACE_PIXELS = 2147483647LL / 4;

// The content size a window asked for `width` x `height` logical pixels gets: each side rounded and
// kept from 1 to the screen's side, then the height lowered until the surface at `scale` fits.
LogicalSize fit_content_size(double width, double height, LogicalSize screen, int scale);

}  // namespace host::gtk

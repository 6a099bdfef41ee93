#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Whether `label` may name a window: letters, digits (of any script), '-', '/', ':' and '_'.
bool valid_window_label(std::string_view label);

// How a window is built. Sizes are logical pixels; unset optional values mean no limit.
struct WindowOptions {
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  bool resizable = true;
  bool decorations = true;
  bool always_on_top = false;
  bool visible = true;  // false: stays hidden until a Show operation (placed first)
  bool focus = true;
};

// A window operation, carried out on the main thread. Sizes are the inner size and positions the
// outer top-left corner, both in physical pixels.
struct WindowOp {
  enum class Kind { Unminimize, Show, SetFocus, SetSize, SetPosition, Destroy };
  Kind kind;
  std::int64_t a = 0;  // width or x
  std::int64_t b = 0;  // height or y

  static WindowOp unminimize() { return {Kind::Unminimize}; }
  static WindowOp show() { return {Kind::Show}; }
  static WindowOp set_focus() { return {Kind::SetFocus}; }
  static WindowOp destroy() { return {Kind::Destroy}; }
  static WindowOp set_size(std::uint32_t w, std::uint32_t h) { return {Kind::SetSize, w, h}; }
  static WindowOp set_position(std::int32_t x, std::int32_t y) { return {Kind::SetPosition, x, y}; }
};

}  // namespace host

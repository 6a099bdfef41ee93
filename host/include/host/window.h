#pragma once

#include <cstdint>

namespace host {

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

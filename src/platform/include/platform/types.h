// Value types shared by every platform interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Right and bottom are exclusive, as in the Windows rectangles the client was written for.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  static Rect FromOriginSize(Point origin, Size size) {
    return {origin.x, origin.y, origin.x + size.width, origin.y + size.height};
  }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  Point Origin() const { return {left, top}; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // The part that lies in both; empty when they do not meet.
  Rect Intersection(const Rect& other) const {
    return {left > other.left ? left : other.left, top > other.top ? top : other.top,
            right < other.right ? right : other.right, bottom < other.bottom ? bottom : other.bottom};
  }
  // The smallest rectangle holding both; an empty one adds nothing.
  Rect Union(const Rect& other) const {
    if (IsEmpty()) return other;
    if (other.IsEmpty()) return *this;
    return {left < other.left ? left : other.left, top < other.top ? top : other.top,
            right > other.right ? right : other.right, bottom > other.bottom ? bottom : other.bottom};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// An item of a menu; command 0 is a separator.
struct MenuItem {
  int command = 0;
  std::string text;
  bool checked = false;
};

// Icons, cursors and sounds are named by the resource ids the client has always used.
using ResourceId = int;
inline constexpr ResourceId kNoIcon = 0;

// Numbered messages between instances (0x501 to 0x504 keep their numbers).
using MessageNumber = std::uint32_t;

// The main window of a running instance as other instances reach it: the instance's process id.
struct WindowHandle {
  int pid = 0;
  explicit operator bool() const { return pid != 0; }
  friend bool operator==(const WindowHandle&, const WindowHandle&) = default;
};

// Local calendar time, to the second.
struct CivilTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// A 32-bit ARGB image in memory (premultiplied, native byte order), row by row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width * height

  std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
  const std::uint32_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

}  // namespace platform

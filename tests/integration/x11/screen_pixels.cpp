#include "integration/x11/screen_pixels.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "integration/support/temp_folder.h"
#include "support/child_process.h"

namespace x11_test {

using test_support::OutputOf;

platform::Size DisplaySize() {
  std::istringstream geometry(OutputOf({"xdotool", "getdisplaygeometry"}));
  platform::Size size;
  geometry >> size.width >> size.height;
  return size;
}

platform::Image ScreenPixels(const platform::Rect& area) {
  platform::Image image;
  image.width = area.Width();
  image.height = area.Height();
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0u);
  const std::string crop = std::to_string(area.Width()) + "x" + std::to_string(area.Height()) + "+" +
                           std::to_string(area.left) + "+" + std::to_string(area.top);
  // Raw red, green and blue bytes row by row: a whole screen is read in a moment, so a test that
  // looks at it again and again still leaves the program under test time to draw.
  // Through a file, as the child's output is read line by line.
  const test_support::TempFolder folder;
  const std::string file = folder.path() + "/screen.rgb";
  OutputOf({"import", "-silent", "-window", "root", "-crop", crop, "-depth", "8", "rgb:" + file});
  std::ifstream read(file, std::ios::binary);
  const std::string rgb((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
  if (rgb.size() != image.pixels.size() * 3) return image;  // a read cut short shows as black
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const auto channel = [&](std::size_t k) { return std::uint32_t{static_cast<unsigned char>(rgb[i * 3 + k])}; };
    image.pixels[i] = 0xff000000u | channel(0) << 16 | channel(1) << 8 | channel(2);
  }
  return image;
}

platform::Image TestPattern(platform::Size size) {
  platform::Image image;
  image.width = size.width;
  image.height = size.height;
  image.pixels.resize(static_cast<std::size_t>(size.width) * size.height);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const std::uint32_t red = (x * 7 + y) & 0xff;
      const std::uint32_t green = (y * 3) & 0xff;
      const std::uint32_t blue = (x ^ y) & 0xff;
      image.Row(y)[x] = 0xff000000u | red << 16 | green << 8 | blue;
    }
  }
  return image;
}

platform::Image Part(const platform::Image& picture, const platform::Rect& area) {
  platform::Image part{area.Width(), area.Height(), {}};
  for (int y = area.top; y < area.bottom; ++y) {
    part.pixels.insert(part.pixels.end(), picture.Row(y) + area.left, picture.Row(y) + area.right);
  }
  return part;
}

platform::Image Darkened(platform::Image picture) {
  for (std::uint32_t& pixel : picture.pixels) {
    std::uint32_t dark = pixel & 0xff000000u;
    for (int shift : {16, 8, 0}) dark |= (((pixel >> shift & 0xff) * 175 + 127) / 255) << shift;
    pixel = dark;
  }
  return picture;
}

std::string FirstDifference(const platform::Image& got, const platform::Image& expected) {
  if (got.width != expected.width || got.height != expected.height) {
    return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + " instead of " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  }
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      if (got.Row(y)[x] == expected.Row(y)[x]) continue;
      char text[96];
      std::snprintf(text, sizeof text, "at %d,%d: 0x%08x instead of 0x%08x", x, y, got.Row(y)[x], expected.Row(y)[x]);
      return text;
    }
  }
  return {};
}

WindowInfo FindWindow(const std::string& name) {
  WindowInfo info;
  std::istringstream lines(OutputOf({"xwininfo", "-name", name}));
  int x = 0, y = 0, width = 0, height = 0;
  for (std::string line; std::getline(lines, line);) {
    info.found = true;
    std::sscanf(line.c_str(), " Absolute upper-left X: %d", &x);
    std::sscanf(line.c_str(), " Absolute upper-left Y: %d", &y);
    std::sscanf(line.c_str(), " Width: %d", &width);
    std::sscanf(line.c_str(), " Height: %d", &height);
    if (line.find("Map State: IsViewable") != std::string::npos) info.viewable = true;
  }
  info.rect = platform::Rect::FromOriginSize({x, y}, {width, height});
  return info;
}

bool InAFrame(const std::string& name) {
  // "  Parent window id: 0x400261 (has no name)", or "... (the root window) ..." without a frame.
  const std::string tree = OutputOf({"xwininfo", "-children", "-name", name});
  const std::size_t parent = tree.find("Parent window id:");
  return parent != std::string::npos && tree.find("(the root window)", parent) > tree.find('\n', parent);
}

std::vector<std::vector<std::string>> StackFromTop() {
  // xwininfo lists the root's children from the top down, each followed by its own tree, deeper
  // indented: '     0x200001 "name": ("class" "Class")  10x10+10+10  +10+10'.
  std::istringstream lines(OutputOf({"xwininfo", "-root", "-tree"}));
  std::vector<std::vector<std::string>> stack;
  std::size_t child_indent = std::string::npos;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || line.compare(indent, 2, "0x") != 0) continue;
    if (child_indent == std::string::npos) child_indent = indent;
    if (indent == child_indent) stack.emplace_back();
    if (stack.empty()) continue;
    const std::size_t open = line.find(" \"", indent);
    const std::size_t close = open == std::string::npos ? open : line.find("\": ", open + 2);
    if (close != std::string::npos) stack.back().push_back(line.substr(open + 2, close - open - 2));
  }
  return stack;
}

int StackPosition(const std::vector<std::vector<std::string>>& stack, const std::string& name) {
  for (std::size_t i = 0; i < stack.size(); ++i) {
    for (const std::string& held : stack[i]) {
      if (held == name) return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace x11_test

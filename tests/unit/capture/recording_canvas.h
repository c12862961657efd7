// A canvas that writes down what is drawn on it, one line of text per call, so a test compares
// a shape's drawing with what it should be. Reads hand out images numbered in order, so a test
// can tell which read became the work image or an undo state.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "capture/canvas.h"

namespace quenta {

class RecordingCanvas : public Canvas {
 public:
  void Line(const Pen& pen, platform::Point from, platform::Point to) override {
    calls.push_back("line " + PenText(pen) + " " + PointText(from) + "-" + PointText(to));
  }
  void RectangleOutline(const Pen& pen, const platform::Rect& bounds) override {
    calls.push_back("rectangle " + PenText(pen) + " " + RectText(bounds));
  }
  void EllipseOutline(const Pen& pen, const platform::Rect& bounds) override {
    calls.push_back("ellipse " + PenText(pen) + " " + RectText(bounds));
  }
  void Text(platform::Point at, std::string_view line, Colour colour) override {
    calls.push_back("text " + ColourText(colour) + " " + PointText(at) + " " + std::string(line));
  }
  platform::Image ReadPixels(const platform::Rect& area) override {
    ++reads;
    calls.push_back("read " + RectText(area) + " #" + std::to_string(reads));
    return NumberedImage(area.Width(), area.Height(), reads);
  }
  void PaintImage(platform::Point at, const platform::Image& image) override {
    calls.push_back("paint " + PointText(at) + " #" + std::to_string(ImageNumber(image)));
  }

  // An image whose every pixel is 'number'.
  static platform::Image NumberedImage(int width, int height, std::uint32_t number) {
    return {width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, number)};
  }
  static std::uint32_t ImageNumber(const platform::Image& image) {
    return image.pixels.empty() ? 0 : image.pixels.front();
  }

  std::vector<std::string> calls;
  std::uint32_t reads = 0;

 private:
  static std::string PointText(platform::Point p) {
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  }
  static std::string RectText(const platform::Rect& r) {
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom) + "]";
  }
  static std::string ColourText(Colour colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x", static_cast<unsigned>(colour & 0xFF),
                  static_cast<unsigned>(colour >> 8 & 0xFF), static_cast<unsigned>(colour >> 16 & 0xFF));
    return text;
  }
  static std::string PenText(const Pen& pen) { return ColourText(pen.colour) + "/" + std::to_string(pen.width); }
};

}  // namespace quenta

/*
 * Builds an SVG element as one growing string, and condenses a spectrum to a low and a high per
 * pixel. The constructor writes the opening tag, the shape methods append complete children
 * through Open, and Finish closes the element and hands the string over. Later shapes paint over
 * earlier ones, so the order of calls is the stacking order. Class names, coordinates and texts
 * each pass through their own filter on the way in.
 */
#include "report/Svg.h"

#include <algorithm>
#include <cmath>

#include "report/Html.h"

namespace {

// A class name as the program writes it: letters, digits and '-' only; any
// other byte would be a fault of the program, and is dropped.
std::string ClassName(std::string_view cls) {
  std::string name;
  for (char c : cls) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') {
      name += c;
    }
  }
  return name;
}

// Coordinates are finite and within a sane range, so a wild figure cannot
// produce "nan" or a number the browser refuses.
std::string Coordinate(double value) {
  // Has to come before the clamp, which cannot catch a NaN because comparisons with it are false.
  if (!std::isfinite(value)) value = 0;
  value = std::clamp(value, -1e6, 1e6);
  return NumberText(value, 1);
}

}  // namespace

SvgWriter::SvgWriter(int width, int height, std::string_view title) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  out_ = "<svg width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + " " + h + "\" role=\"img\"><title>" + HtmlText(title) +
         "</title>\n";
}

// Leaves the tag unclosed so that the caller can add its attributes and the end; an empty class
// writes no attribute at all.
void SvgWriter::Open(std::string_view element, std::string_view cls) {
  out_ += '<';
  out_ += element;
  const std::string name = ClassName(cls);
  if (!name.empty()) out_ += " class=\"" + name + "\"";
}

void SvgWriter::Rect(double x, double y, double width, double height, std::string_view cls) {
  Open("rect", cls);
  // A negative width or height is invalid in SVG, so it is written as 0.
  out_ += " x=\"" + Coordinate(x) + "\" y=\"" + Coordinate(y) + "\" width=\"" +
          Coordinate(std::max(0.0, width)) + "\" height=\"" + Coordinate(std::max(0.0, height)) +
          "\"/>\n";
}

void SvgWriter::Line(double x1, double y1, double x2, double y2, std::string_view cls) {
  Open("line", cls);
  out_ += " x1=\"" + Coordinate(x1) + "\" y1=\"" + Coordinate(y1) + "\" x2=\"" + Coordinate(x2) +
          "\" y2=\"" + Coordinate(y2) + "\"/>\n";
}

void SvgWriter::Points(const std::vector<std::pair<double, double>>& points) {
  out_ += " points=\"";
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out_ += ' ';
    out_ += Coordinate(points[i].first) + ',' + Coordinate(points[i].second);
  }
  out_ += "\"/>\n";
}

void SvgWriter::Polyline(const std::vector<std::pair<double, double>>& points,
                         std::string_view cls) {
  if (points.empty()) return;
  Open("polyline", cls);
  Points(points);
}

void SvgWriter::Polygon(const std::vector<std::pair<double, double>>& points,
                        std::string_view cls) {
  if (points.empty()) return;
  Open("polygon", cls);
  Points(points);
}

void SvgWriter::Circle(double x, double y, double radius, std::string_view cls) {
  Open("circle", cls);
  out_ += " cx=\"" + Coordinate(x) + "\" cy=\"" + Coordinate(y) + "\" r=\"" + Coordinate(radius) +
          "\"/>\n";
}

void SvgWriter::Text(double x, double y, std::string_view text, std::string_view cls,
                     Anchor anchor) {
  Open("text", cls);
  out_ += " x=\"" + Coordinate(x) + "\" y=\"" + Coordinate(y) + "\"";
  if (anchor == Anchor::Middle) out_ += " text-anchor=\"middle\"";
  if (anchor == Anchor::End) out_ += " text-anchor=\"end\"";
  out_ += '>' + HtmlText(text) + "</text>\n";
}

std::string SvgWriter::Finish() {
  out_ += "</svg>\n";
  // Moves the text out, so the writer is spent after this call.
  return std::move(out_);
}

std::vector<TraceColumn> SpectrumTrace(const double* levels, int binCount,
                                       const std::vector<double>& edges) {
  std::vector<TraceColumn> columns;
  if (binCount <= 0 || edges.size() < 2) return columns;
  columns.reserve(edges.size() - 1);
  for (size_t pixel = 0; pixel + 1 < edges.size(); ++pixel) {
    // Rounds both edges to the nearest bin: edges 2.4 and 5.6 give begin 2 and end 6, so bins 2 to
    // 5 are covered. The next pixel begins at 6, so no bin is lost between them.
    const int begin = static_cast<int>(std::floor(std::max(edges[pixel], 0.0) + 0.5));
    int end = static_cast<int>(std::floor(std::max(edges[pixel + 1], 0.0) + 0.5));
    if (begin >= binCount) break;
    // Where several pixels fall on one bin, begin and end can be equal; the bin is then repeated
    // for each pixel, which leaves no gap in the trace.
    if (end <= begin) end = begin + 1;
    if (end > binCount) end = binCount;
    double low = levels[begin], high = levels[begin];
    for (int bin = begin + 1; bin < end; ++bin) {
      low = std::min(low, levels[bin]);
      high = std::max(high, levels[bin]);
    }
    columns.push_back({static_cast<int>(pixel), low, high});
  }
  return columns;
}

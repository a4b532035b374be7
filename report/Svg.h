// A small writer of inline SVG for the reports: shapes in user units, every
// number written by NumberText (one decimal: the same bytes on every build),
// every text escaped, and colours and classes chosen by the program only —
// nothing from outside is ever written into an attribute name, a style or a
// URL.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SvgWriter {
 public:
  // Starts an <svg> of `width` x `height` user units (also its viewBox) with
  // an accessible title (escaped).
  SvgWriter(int width, int height, std::string_view title);

  // `cls` names a class of the report's own style sheet; it must be one of
  // the program's own words (letters, digits and '-'), checked.
  void Rect(double x, double y, double width, double height, std::string_view cls);
  void Line(double x1, double y1, double x2, double y2, std::string_view cls);
  void Polyline(const std::vector<std::pair<double, double>>& points, std::string_view cls);
  void Polygon(const std::vector<std::pair<double, double>>& points, std::string_view cls);
  void Circle(double x, double y, double radius, std::string_view cls);
  enum class Anchor { Start, Middle, End };
  void Text(double x, double y, std::string_view text, std::string_view cls,
            Anchor anchor = Anchor::Start);

  // The finished element.
  std::string Finish();

 private:
  void Open(std::string_view element, std::string_view cls);
  void Points(const std::vector<std::pair<double, double>>& points);
  std::string out_;
};

// The trace of a spectrum on a plot: for each horizontal pixel the smallest
// and the largest level of the bins it covers, so the drawing keeps every
// peak and trough with at most two points a pixel whatever the scale.
// `edges` holds pixels + 1 positions in bins (fractional): pixel p covers the
// bins from edges[p] up to edges[p + 1], at least the one it lies on; bins
// outside 0 to binCount - 1 are left out.
struct TraceColumn {
  int pixel = 0;
  double low = 0, high = 0;
};
std::vector<TraceColumn> SpectrumTrace(const double* levels, int binCount,
                                       const std::vector<double>& edges);

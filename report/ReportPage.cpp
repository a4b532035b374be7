/*
 * Supplies the HTML that surrounds a report's body. A caller puts ReportPageStart first, appends
 * the banner and its own markup, and closes with ReportPageEnd, which matches the elements left
 * open. The style sheet's class names are the ones that the banner, the tables and the SVG shapes
 * refer to, so renaming a class means changing both sides.
 */
#include "report/ReportPage.h"

#include "report/Html.h"

namespace {

// Colours carry the verdict, the words carry it too; sizes are in CSS pixels
// and millimetres so the page prints on A4 as it shows.
constexpr const char* kStyle = R"(
@page { size: A4; margin: 12mm; }
* { box-sizing: border-box; }
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 13px; color: #111; margin: 16px;
  max-width: 186mm; }
h1 { font-size: 20px; margin: 16px 0 4px 0; }
h2 { font-size: 16px; margin: 18px 0 6px 0; page-break-after: avoid; }
.banner { padding: 12px 18px; border-radius: 6px; margin-bottom: 12px; color: #fff; }
.banner .word { font-size: 44px; font-weight: bold; letter-spacing: 2px; }
.banner .line { font-size: 18px; }
.banner-PASS { background: #1a7f37; }
.banner-FAIL { background: #c62828; }
.banner-ABORTED { background: #f0b400; color: #111; }
table { border-collapse: collapse; margin: 4px 0 8px 0; }
th, td { border: 1px solid #bbb; padding: 2px 6px; text-align: left; vertical-align: top; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
tr.fail td { background: #fde8e8; }
tr.notrun td { color: #777; }
.verdict-PASS { color: #1a7f37; font-weight: bold; }
.verdict-FAIL { color: #c62828; font-weight: bold; }
.step { page-break-inside: avoid; }
svg { display: block; max-width: 100%; height: auto; margin: 4px 0; }
svg text { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 11px; fill: #333; }
.frame { fill: #fff; }
.border { fill: none; stroke: #444; stroke-width: 1; shape-rendering: crispEdges; }
.grid { stroke: #ddd; stroke-width: 1; shape-rendering: crispEdges; }
.trace { fill: #1f5fbf; stroke: #1f5fbf; stroke-width: 1; }
.curve { fill: none; stroke: #1f5fbf; stroke-width: 1.5; }
.band { fill: #2e9d4a; fill-opacity: 0.22; stroke: #2e9d4a; stroke-width: 1; }
.limit { stroke: #2e9d4a; stroke-width: 1.5; stroke-dasharray: 4 3; }
.point-in { fill: #1a7f37; stroke: #fff; stroke-width: 1; }
.point-out { fill: #ff0000; stroke: #fff; stroke-width: 1; }
.note { fill: #c62828; font-weight: bold; }
.bar { fill: #5b84c4; }
.bar-out { fill: #e57373; }
.mean { stroke: #111; stroke-width: 1.5; }
.sigma { stroke: #8a5a00; stroke-width: 1; stroke-dasharray: 2 2; }
.small { color: #555; font-size: 11px; }
)";

}  // namespace

// The policy starts from `default-src 'none'` and then allows inline styles, which the embedded
// style sheet needs; without that exception the browser would ignore it and show the page
// unstyled.
std::string ReportPageStart(std::string_view title) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; img-src 'none'; script-src 'none'; form-action 'none'; "
      "base-uri 'none'\">\n<title>";
  page += HtmlText(title);
  page += "</title>\n<style>";
  // Goes in unescaped, because a style element holds raw text in which character references are
  // not decoded. kStyle is a constant, so no input reaches this place.
  page += kStyle;
  page += "</style></head><body>\n";
  return page;
}

std::string ReportPageEnd() { return "</body></html>\n"; }

// Every verdict other than the exact words PASS and ABORTED shows as FAIL, so an empty one or a
// lower-case "pass" cannot come out green.
std::string VerdictBanner(std::string_view verdict, std::string_view line) {
  // The class comes from the program's own three words only.
  const std::string word = verdict == "PASS" ? "PASS" : verdict == "ABORTED" ? "ABORTED" : "FAIL";
  // `word` is one of three constants and needs no escaping; `line` carries the caller's text and
  // does.
  return "<div class=\"banner banner-" + word + "\"><div class=\"word\">" + word +
         "</div><div class=\"line\">" + HtmlText(line) + "</div></div>\n";
}

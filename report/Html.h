// Text written into HTML and SVG. Every text that comes from outside (a
// plan, a serial, a log, the device library) goes through HtmlText, so it
// shows as text and never as markup; numbers go through NumberText, which
// writes the same characters on every build and in every locale.
#pragma once

#include <string>
#include <string_view>

// The text with & < > " ' written as character references, so it is inert
// both in element content and inside a quoted attribute value. Control
// characters other than tab and line feed (which HTML refuses or which would
// end nothing safely) become U+FFFD; bytes that are not UTF-8 likewise.
std::string HtmlText(std::string_view text);

// A number with at most `decimals` decimals (trailing zeros and a bare point
// dropped, "-0" written as "0"), "." as the point whatever the locale.
std::string NumberText(double value, int decimals);

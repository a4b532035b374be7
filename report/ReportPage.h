// The frame shared by the unit and the lot report: the document head with
// its Content-Security-Policy (no script, no outside resource of any kind;
// only the page's own inline style), the style sheet, and the page's end.
#pragma once

#include <string>
#include <string_view>

// "<!DOCTYPE html>" up to and including "<body>", titled (escaped).
std::string ReportPageStart(std::string_view title);

// "</body></html>".
std::string ReportPageEnd();

// The verdict banner: the word on its colour (PASS green, FAIL red,
// ABORTED amber), with a line beneath it (escaped).
std::string VerdictBanner(std::string_view verdict, std::string_view line);

// Numbers and text fields as CSV writes them: the same bytes in every locale
// and on every build, for the result tables and for test plans' logs and
// summaries.
#pragma once

#include <string>
#include <string_view>

// Appends a number in its shortest text that reads back as the same double,
// with "." as the decimal point whatever the locale ("2.9296875", "-94",
// "0.30000000000000004"); a negative zero is written as "0".
void AppendCsvNumber(std::string& out, double value);
// The same number as a text of its own.
std::string CsvNumberText(double value);

// Appends a text field: as it is, or quoted when it holds a comma, a quote or
// a line break (CR or LF), its quotes doubled.
void AppendCsvField(std::string& out, std::string_view text);

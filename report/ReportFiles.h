// Where a unit or lot report goes: a file name made from the unit, the time
// and the verdict (or the log's name) that is safe on Linux and Windows
// alike, and a file that never takes the place of another.
#pragma once

#include <string>
#include <string_view>

// "<unit>_<time>_<verdict>.html" with every character that is not safe in a
// file name on either system replaced: / \ : * ? " < > |, control
// characters (a colon becomes '-', the rest '_'), and a dot or a blank ending the name before ".html"; a name
// whose part before its first dot is a Windows device name (CON, NUL, COM1,
// ...) gets a leading '_'. "SN/7", "2026-12-18T08:30:00Z", "FAIL" gives
// "SN_7_2026-12-18T08-30-00Z_FAIL.html".
std::string ReportFileName(std::string_view unit, std::string_view time,
                           std::string_view verdict);

// Where the lot report of the results log at `logPath` goes: beside the log
// (`folder`, the log's path up to and including its last separator, empty
// for a log in the current folder), named after the log without its
// extension and made safe as ReportFileName does: "line 3.csv" gives
// "line 3_lot.html".
void LotReportPlace(std::string_view logPath, std::string& folder, std::string& name);

// Writes `contents` into `folder`/`name` (no separator added after a folder
// that ends with one), or, when that name is taken, into
// the first free one of "<stem>-2.html", "<stem>-3.html", ...: an existing
// file is never written over. `path` gets the file written. False with the
// reason.
bool WriteNewReport(const std::string& folder, const std::string& name, std::string_view contents,
                    std::string& path, std::string& reason);

// Where a unit report goes: a file name made from the unit, the time and the
// verdict that is safe on Linux and Windows alike, and a file that never
// takes the place of another.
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

// Writes `contents` into `folder`/`name`, or, when that name is taken, into
// the first free one of "<stem>-2.html", "<stem>-3.html", ...: an existing
// file is never written over. `path` gets the file written. False with the
// reason.
bool WriteNewReport(const std::string& folder, const std::string& name, std::string_view contents,
                    std::string& path, std::string& reason);

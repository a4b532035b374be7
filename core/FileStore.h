// Saving a file so that it is replaced in one step.
#pragma once

#include <string>
#include <string_view>

// Writes `contents` to `path`: the text goes to a temporary file beside it,
// is flushed to the disk, and then takes the file's place in one step, so a
// reader sees either the old file or the whole new one. On failure `reason`
// says what failed, the old file is kept and no temporary file is left.
bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string& reason);

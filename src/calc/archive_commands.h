// The lab archive from the command line: limdet-calc --archive … and
// --verify-archive …, in the module limdet_calc_archive.so that limdet-calc
// loads only for them (the module links Qt SQL; a plain run does not).
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace limdet {

// The next password line of standard input (without its line end), asked
// with `prompt` and without echo when standard input is a terminal;
// nothing at the end of the input.
using PasswordReader = std::function<std::optional<std::string>(const std::string& prompt)>;

// Runs one archive command. `args` excludes the program name. Writes
// results to `out` and "limdet-calc: …" messages to `err`. Returns the exit
// code: 0 done, 1 refused or failed (or the archive does not verify), 2 bad
// usage (a password given as an argument too).
int runArchiveCommand(const std::vector<std::string>& args, const PasswordReader& passwords, std::ostream& out,
                      std::ostream& err);

std::string archiveUsage();

} // namespace limdet

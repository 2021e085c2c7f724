// How limdet-calc reaches the archive commands: they live in the module
// limdet_calc_archive.so (Qt SQL, libsodium), loaded only when an archive
// option is given, so that a plain run over study files starts without Qt.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace limdet {

// Whether the arguments (without the program name) ask for an archive
// command: --archive or --verify-archive.
bool wantsArchiveModule(const std::vector<std::string>& args);

// Where the module is looked for, in order: `relativeDir` from the
// program's folder (the installed layout, bin -> lib/limdet), then the
// program's own folder (a build tree).
std::vector<std::string> archiveModuleLocations(const std::string& programDir);

// Loads the module and runs its entry with the program's arguments; the
// exit code. A module that is missing or not this version's: a Spanish
// message on `err` and 2.
int runArchiveModule(int argc, const char* const* argv, std::ostream& err);

} // namespace limdet

// What limdet-calc and its archive module agree on: the module's file and
// its one entry, which takes the program's arguments (argv[0] the program)
// as C strings and returns the exit code. Nothing of C++ crosses: the
// module is built on its own, and the boundary stays plain C.
#pragma once

#define LIMDET_CALC_ARCHIVE_ENTRY limdet_calc_archive_main
#define LIMDET_CALC_ARCHIVE_ENTRY_NAME "limdet_calc_archive_main"

extern "C" {
using LimdetCalcArchiveEntry = int (*)(int argc, const char* const* argv);
}

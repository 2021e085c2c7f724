// Runs a shell command line and keeps what it writes: standard output
// through a pipe, standard error through a temporary file of its own (so
// that runs at the same time never share one).
#pragma once

#include "scratch_files.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace limdet::testing {

struct CommandOutput {
    int exitCode = -1; // -1: did not end normally, or could not be run
    std::string out;
    std::string err;
};

inline CommandOutput runCommand(const std::string& commandLine)
{
    CommandOutput result;
    const ScratchFolder folder;
    const std::string errFile = (folder / "stderr").string();
    FILE* pipe = ::popen((commandLine + " 2>'" + errFile + "'").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.err = fileBytes(errFile);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace limdet::testing

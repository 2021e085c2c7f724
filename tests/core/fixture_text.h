// Reads the expected-output fixtures (UTF-8 text, one line per line).
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace limdet::testing {

inline std::vector<std::string> fixtureLines(const std::string& name)
{
    std::ifstream in(std::string(LIMDET_FIXTURES) + "/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace limdet::testing

// Files of the tests without the window toolkit: bytes read whole, the
// fixtures, and scratch files and folders under names no other run uses.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace limdet::testing {

// The whole file; empty when it cannot be read.
inline std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `bytes` as the whole file.
inline void writeFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    out.close();
    EXPECT_TRUE(out) << path;
}

inline std::string fixturePath(const std::string& name) { return std::string(LIMDET_FIXTURES) + "/" + name; }

// The bytes of a file of tests/fixtures.
inline std::string fixtureBytes(const std::string& name)
{
    std::ifstream in(fixturePath(name), std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of an expected-output fixture (UTF-8 text, one line per line).
inline std::vector<std::string> fixtureLines(const std::string& name)
{
    std::ifstream in(fixturePath(name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A folder of the system's temporary folder, made under a name of its own
// and removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "limdet_test_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::filesystem::filesystem_error("mkdtemp", pattern,
                                                    std::error_code(errno, std::generic_category()));
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A study file written byte for byte under a name of its own, removed
// with its scratch folder.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& bytes, const std::string& name = "estudio.w8b")
        : path_((folder_ / name).string())
    {
        writeFileBytes(path_, bytes);
    }
    const std::string& path() const { return path_; }

private:
    ScratchFolder folder_;
    std::string path_;
};

} // namespace limdet::testing

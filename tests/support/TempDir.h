#pragma once
// A fresh temporary folder per test, removed at the end.
#include <filesystem>
#include <map>
#include <string>

namespace korvalin::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of a file in the folder, as text.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes bytes to a file in the folder and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

// Reads a whole file as bytes.
std::string ReadAll(const std::string& path);

// Every entry under the folder by its relative name, links not followed: a file's bytes, a
// link's target ("-> target"), "/" for a folder; the command's lock file left out, and
// nothing for a folder that does not exist.
std::map<std::string, std::string> FolderContents(const std::filesystem::path& root);

}  // namespace korvalin::test

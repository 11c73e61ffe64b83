/*
 * Gives a test a folder of its own on disk and reads files and whole folder trees back for
 * comparison. The constructor makes the folder, write fills it, and the destructor removes it with
 * all its contents.
 */
#include "support/TempDir.h"

#include <fstream>
#include <random>
#include <sstream>

namespace korvalin::test {

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate = base / ("korvalin-test-" + std::to_string(rd()));
        // False means that the name is already taken, so the loop draws another number and never
        // shares a folder.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    const auto p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    return p.string();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // A file that can't be opened reads as an empty string.
    ss << in.rdbuf();
    return ss.str();
}

std::map<std::string, std::string> FolderContents(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    if (!fs::exists(fs::symlink_status(root))) return files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.path().filename() == ".korvalin.lock") continue;
        const std::string name = fs::relative(e.path(), root).string();
        // Links are tested first because is_directory follows them: a link to a folder would be
        // recorded as "/".
        if (e.is_symlink())
            files[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            files[name] = "/";
        else
            files[name] = ReadAll(e.path().string());
    }
    return files;
}

}  // namespace korvalin::test

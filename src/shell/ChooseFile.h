#pragma once
// The file-open dialog. Filters are pairs of description and pattern separated by "|",
// for example "EXE files (*.exe)|*.exe"; a pattern may list several, separated by ';'.
#include <string>
#include <vector>

namespace korvalin {

struct Session;

struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};

// The filter pairs in their order; the first is preselected.
std::vector<FileFilter> ParseFileFilter(const std::string& filter);

// Shows the modal dialog (starting in the current folder, empty file name) and returns the
// full path of the chosen file, or empty text on cancel. Lets pending events run first.
std::string ChooseFile(Session& s, const std::string& title, const std::string& filter);

}  // namespace korvalin

/*
 * Switches LC_NUMERIC alone to a comma locale, trying installed ones before compiling one. A
 * non-empty name_ records success.
 */
#include "support/CommaLocale.h"

#include <spawn.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace korvalin::test {

namespace {
bool CompileLocale(const std::string& out) {
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // localedef warns (exit status 1) about details of the source and still writes the locale.
    return std::filesystem::exists(out);
}
}  // namespace

CommaLocale::CommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            name_ = name;
            return;
        }
    }
    if (!CompileLocale(dir_.file("de_DE.UTF-8"))) return;
    ::setenv("LOCPATH", dir_.path().c_str(), 1);  // read by every setlocale call
    // On failure setlocale leaves the current locale as it was, so name_ stays empty and LOCPATH
    // is removed again.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        name_ = "de_DE.UTF-8 (compiled)";
    else
        ::unsetenv("LOCPATH");
}

CommaLocale::~CommaLocale() {
    // The members are destroyed after this body, so dir_ still exists while the locale is switched
    // back.
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
}

}  // namespace korvalin::test

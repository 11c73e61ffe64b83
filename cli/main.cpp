// korvalin-cli: the batch front end. It runs the same engine procedures as the windows.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "ConsoleUserInterface.h"
#include "db/Error.h"
#include "import/HistorySchema.h"
#include "shell/Failures.h"
#include "shell/RegionalSettings.h"
#include "shell/Session.h"

namespace {

constexpr const char* kUsage =
    "Usage: korvalin-cli [--locale NAME] COMMAND [ARGUMENTS]\n"
    "\n"
    "Analyses a stock market from daily quotes, as the Korvalin windows do.\n"
    "\n"
    "Commands:\n"
    "  import PATH [--structure 1|2|3] [--columns SYMBOL,DATE,PRICE,VOLUME]\n"
    "                      build History.mdb from a text file, a directory of text files\n"
    "                      or a database holding a History1 table\n"
    "  demo [FOLDER]       import and analyse the demonstration sample in FOLDER\n"
    "  splits estimate|update|remove|list PATH\n"
    "  splits set PATH SYMBOL DATE FACTOR | splits delete PATH SYMBOL DATE\n"
    "                      estimate, apply, remove, list or edit the stock splits\n"
    "  analyze PATH [--preset profit-demo|portfolio|market] [--display FROM:TO]\n"
    "          [--analyze FROM:TO] [--correlation X] [--money-filter 1|2|3]\n"
    "                      perform the stock market analysis\n"
    "  verify PATH         verify the portfolio picking over moving windows\n"
    "                      (not available yet)\n"
    "\n"
    "Options:\n"
    "  --locale NAME       regional settings for numbers and dates (default: the system's)\n"
    "  --help, --version\n"
    "Each option is given at most once; after \"--\" every argument is taken as it is.\n"
    "\n"
    "Exit status: 0 done, 1 a warning or a refused input, 2 a fatal error.\n";

std::string ProgramDir() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::filesystem::current_path().string();
    buffer[n] = '\0';
    return std::filesystem::path(buffer).parent_path().string();
}

}  // namespace

namespace korvalin::cli {

int NotAvailable(CliContext& ctx, const char* name) {
    std::fprintf(stderr, "korvalin-cli: the command '%s' is not available yet.\n", name);
    return kExitRefused;
}

namespace {
bool LooksLikeOption(const std::string& arg) { return arg.size() > 2 && arg.rfind("--", 0) == 0; }
}  // namespace

int TakeOption(const char* who, std::vector<std::string>& args, const std::string& name, std::string& value) {
    int taken = 0;
    for (size_t i = 0; i < args.size() && args[i] != "--";) {
        size_t width = 0;
        if (args[i] == name) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "%s: the option %s needs a value\n", who, name.c_str());
                return -1;
            }
            value = args[i + 1];
            width = 2;
        } else if (args[i].rfind(name + "=", 0) == 0) {
            value = args[i].substr(name.size() + 1);
            width = 1;
        } else {
            ++i;
            continue;
        }
        if (taken++) {
            std::fprintf(stderr, "%s: the option %s is given twice\n", who, name.c_str());
            return -1;
        }
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + width));
    }
    return taken;
}

bool CheckArguments(const char* who, std::vector<std::string>& args, size_t least, size_t most,
                    const char* missing) {
    for (auto a = args.begin(); a != args.end(); ++a) {
        if (*a == "--") {
            args.erase(a);
            break;
        }
        if (LooksLikeOption(*a)) {
            std::fprintf(stderr, "%s: unknown option '%s'\n", who, a->c_str());
            return false;
        }
    }
    if (args.size() < least) {
        std::fprintf(stderr, "%s: %s missing\n", who, missing);
        return false;
    }
    if (args.size() > most) {
        std::fprintf(stderr, "%s: unexpected argument '%s'\n", who, args[most].c_str());
        return false;
    }
    // The one argument of a command is a path; empty (a script's unset variable) it would
    // be reported as a file or folder with no name.
    if (most == 1 && !args.empty() && args[0].empty()) {
        std::fprintf(stderr, "%s: %s is empty\n", who, missing);
        return false;
    }
    return true;
}

std::string HistoryDbOf(const std::string& given) {
    std::error_code ec;
    if (std::filesystem::is_directory(given, ec)) return (std::filesystem::path(given) / history::kHistoryDbFile).string();
    return given;
}

}  // namespace korvalin::cli

int main(int argc, char** argv) {
    using namespace korvalin;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string localeName;
    const int haveLocale = cli::TakeOption("korvalin-cli", args, "--locale", localeName);
    if (haveLocale < 0) return kExitRefused;
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? kExitRefused : kExitDone;
    }
    if (args[0] == "--version") {
        std::printf("korvalin-cli %s\n", KORVALIN_VERSION);
        return kExitDone;
    }
    RegionalSettings regional = RegionalSettings::System();
    if (haveLocale > 0) {
        const auto named = RegionalSettings::Named(localeName);
        if (!named) {
            std::fprintf(stderr, "korvalin-cli: unknown locale '%s'\n", localeName.c_str());
            return kExitRefused;
        }
        regional = *named;
    }
    const std::string command = args[0];
    args.erase(args.begin());

    using Handler = int (*)(cli::CliContext&);
    const std::vector<std::pair<std::string, Handler>> commands = {
        {"import", cli::RunImportCommand}, {"demo", cli::RunDemoCommand},     {"splits", cli::RunSplitsCommand},
        {"analyze", cli::RunAnalyzeCommand}, {"verify", cli::RunVerifyCommand},
    };
    Handler handler = nullptr;
    for (const auto& [name, h] : commands)
        if (name == command) handler = h;
    if (!handler) {
        std::fprintf(stderr, "korvalin-cli: unknown command '%s' (see korvalin-cli --help)\n", command.c_str());
        return kExitRefused;
    }

    cli::ConsoleUserInterface ui;
    Session session(ui, regional);
    int status = kExitDone;
    const bool ok = RunUnguarded(session, [&] {
        StartSession(session, ProgramDir());
        cli::CliContext ctx{session, ui, args};
        status = handler(ctx);
    });
    if (!ok) status = kExitFatal;
    if (status == kExitDone && ui.warnings() > 0) status = kExitRefused;
    // The end line of the log can fail too (a full disk); that is reported, not a crash.
    if (!RunUnguarded(session, [&] { EndSession(session); })) status = kExitFatal;
    return status;
}

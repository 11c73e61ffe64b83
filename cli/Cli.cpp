/*
 * Turns one argument list into an exit status. Run takes --locale out first, answers usage and
 * version requests without a session, then looks up a handler and calls it inside one; a fatal end
 * or counted warnings can still change the status the handler returned. The option helpers serve
 * the subcommands and edit the argument list in place. A handler takes its own options first and
 * calls CheckArguments last, because an option still there by then counts as unknown.
 */
#include "Cli.h"

#include <QGuiApplication>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "CliUsage.h"
#include "ConsoleUserInterface.h"
#include "charts/ChartRenderer.h"
#include "commands/Outcome.h"
#include "history/HistorySchema.h"
#include "shell/Failures.h"
#include "shell/MainMenu.h"
#include "shell/RegionalSettings.h"
#include "shell/Session.h"

namespace korvalin::cli {

namespace {

// The size test leaves out "--" itself, which ends the options; an argument with one dash, such as
// "-x", counts as an ordinary one.
bool LooksLikeOption(const std::string& arg) {
    return arg.size() > 2 && arg.rfind("--", 0) == 0;
}

}  // namespace

// outcome.fatal is read only once ended() holds. A refusal without a warning text shows nothing
// but still gives kExitRefused, and an outcome that is none of the three counts as done.
int ShowOutcome(CliContext& ctx, const commands::Outcome& outcome) {
    if (outcome.ended()) {
        ShowFatalEnd(ctx.ui, *outcome.fatal);
        return kExitFatal;
    }
    if (outcome.cancelled()) {
        ctx.err << EscapeControlCharacters(outcome.kept) << '\n';
        return kExitCancelled;
    }
    if (outcome.refused()) {
        if (!outcome.warning.empty()) ShowWarning(ctx.session, outcome.warning);
        return kExitRefused;
    }
    return kExitDone;
}

// Scans on after a match so that a second one is noticed. By then value and args are already
// changed, so after -1 neither is fit for use. With the name "--rows", {"--rows", "5", "x"}
// becomes {"x"}, value is "5" and the result 1.
int TakeOption(std::ostream& err, const char* who, std::vector<std::string>& args, const std::string& name,
               std::string& value) {
    int taken = 0;
    for (size_t i = 0; i < args.size() && args[i] != "--";) {
        size_t width = 0;
        if (args[i] == name) {
            if (i + 1 >= args.size()) {
                err << who << ": the option " << name << " needs a value\n";
                return -1;
            }
            value = args[i + 1];
            width = 2;
        } else if (args[i].rfind(name + "=", 0) == 0) {
            // "--name=" gives an empty value and still counts as taken, so callers tell given from
            // absent by the result, not by the text.
            value = args[i].substr(name.size() + 1);
            width = 1;
        } else {
            ++i;
            continue;
        }
        if (taken++) {
            err << who << ": the option " << name << " is given twice\n";
            return -1;
        }
        // i stays where it is, since the erase moves the next unread argument into its place.
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + width));
    }
    return taken;
}

int TakeFlag(std::ostream& err, const char* who, std::vector<std::string>& args, const std::string& name) {
    int taken = 0;
    for (size_t i = 0; i < args.size() && args[i] != "--";) {
        if (args[i].rfind(name + "=", 0) == 0) {
            err << who << ": the option " << name << " takes no value\n";
            return -1;
        }
        if (args[i] != name) {
            ++i;
            continue;
        }
        if (taken++) {
            err << who << ": the option " << name << " is given twice\n";
            return -1;
        }
        args.erase(args.begin() + static_cast<long>(i));
    }
    return taken;
}

bool CheckArguments(std::ostream& err, const char* who, std::vector<std::string>& args, size_t least, size_t most,
                    const char* missing) {
    for (auto a = args.begin(); a != args.end(); ++a) {
        if (*a == "--") {
            // The erase invalidates the iterator, so the loop has to end here. Arguments behind
            // the "--" are not checked as options, and a second "--" stays as an argument.
            args.erase(a);
            break;
        }
        if (LooksLikeOption(*a)) {
            err << who << ": unknown option '" << *a << "'\n";
            return false;
        }
    }
    if (args.size() < least) {
        err << who << ": " << missing << " missing\n";
        return false;
    }
    if (args.size() > most) {
        err << who << ": unexpected argument '" << args[most] << "'\n";
        return false;
    }
    // The one argument of a command is a path; empty (a script's unset variable) it would
    // be reported as a file or folder with no name.
    if (most == 1 && !args.empty() && args[0].empty()) {
        err << who << ": " << missing << " is empty\n";
        return false;
    }
    return true;
}

// With an error code is_directory does not throw; a path that is missing or cannot be examined
// comes back unchanged.
std::string HistoryDbOf(const std::string& given) {
    std::error_code ec;
    if (std::filesystem::is_directory(given, ec))
        return (std::filesystem::path(given) / history::kHistoryDbFile).string();
    return given;
}

int Run(std::vector<std::string> args, std::ostream& out, std::ostream& err, const std::string& programDir,
        bool terminal) {
    std::string localeName;
    // Taken before args[0] is read, so that it may stand before the command: {"--locale", "X",
    // "verify", "P"} leaves {"verify", "P"}.
    const int haveLocale = TakeOption(err, "korvalin-cli", args, "--locale", localeName);
    if (haveLocale < 0) return kExitRefused;
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || (args[0] == "help" && args.size() == 1)) {
        (args.empty() ? err : out) << ProgramUsageText();
        return args.empty() ? kExitRefused : kExitDone;
    }
    // A command's usage is shown before anything else is checked or a session started.
    if (const std::optional<int> shown = ShowAskedUsage(args, out, err)) return *shown;
    if (args[0] == "--version") {
        out << "korvalin-cli " << KORVALIN_VERSION << '\n';
        return kExitDone;
    }
    RegionalSettings regional = RegionalSettings::System();
    if (haveLocale > 0) {
        const auto named = RegionalSettings::Named(localeName);
        if (!named) {
            err << "korvalin-cli: unknown locale '" << localeName << "'\n";
            return kExitRefused;
        }
        regional = *named;
    }
    const std::string command = args[0];
    args.erase(args.begin());

    using Handler = int (*)(CliContext&);
    const std::vector<std::pair<std::string, Handler>> handlers = {
        {"import", RunImportCommand},   {"demo", RunDemoCommand},     {"splits", RunSplitsCommand},
        {"analyze", RunAnalyzeCommand}, {"verify", RunVerifyCommand}, {"view", RunViewCommand},
        {"help", RunHelpCommand},       {"export", RunExportCommand},
    };
    Handler handler = nullptr;
    for (const auto& [name, h] : handlers)
        if (name == command) handler = h;
    if (!handler) {
        err << "korvalin-cli: unknown command '" << command << "' (see korvalin-cli --help)\n";
        return kExitRefused;
    }

    // The analysis paints its charts, and drawing text needs a QGuiApplication: a program
    // without windows gets one on the offscreen platform for the run (none when one exists).
    int appArgc = 1;
    // Qt needs argc and argv for as long as the application object lives, so both are declared
    // before painting and destroyed after it.
    char appName[] = "korvalin-cli";
    char* appArgv[] = {appName, nullptr};
    const std::unique_ptr<QGuiApplication> painting = StartChartPainting(appArgc, appArgv);

    ConsoleUserInterface ui(out, err, terminal);
    Session session(ui, regional);
    int status = kExitDone;
    // After a fatal end status may still hold its initial kExitDone, so ok decides. StartSession
    // is inside the call so that its failure ends the same way.
    const bool ok = RunUnguarded(session, [&] {
        StartSession(session, programDir);
        CliContext ctx{session, ui, args, out, err};
        status = handler(ctx);
    });
    if (!ok) status = kExitFatal;
    // Only a done status is replaced: a handler can finish although warnings were shown, and the
    // exit status has to tell that. A cancelled or fatal status stays.
    if (status == kExitDone && ui.warnings() > 0) status = kExitRefused;
    // The end line of the log can fail too (a full disk); that is reported, not a crash.
    // After a fatal end the log is closed already and takes no end line.
    if (!RunUnguarded(session, [&] { EndSession(session); })) status = kExitFatal;
    out.flush();
    return status;
}

}  // namespace korvalin::cli

#include <array>
#include <filesystem>
#include <ostream>
#include <string>

#include "CliCommands.h"
#include "ConsoleUserInterface.h"
#include "commands/ImportCommands.h"
#include "commands/SelectionCommands.h"
#include "history/DataSource.h"
#include "shell/Failures.h"
#include "shell/ProgramFiles.h"
#include "shell/Session.h"

namespace korvalin::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kImportUsage =
    "Usage: korvalin-cli import PATH [--structure 1|2|3] [--columns SYMBOL,DATE,PRICE,VOLUME]\n"
    "  structure 1: PATH is one text file; 2: PATH is one file of a directory whose files with the\n"
    "  same extension are all imported; 3: PATH is a History.mdb holding a History1 table.\n";

// The parts of the closing figures after the number of rejected lines.
constexpr const char* kRepeatedText = " (a stock and day repeated in its file: ";
constexpr const char* kOverLimitText = ", a line or stock name beyond the limits: ";

// The four column numbers of "--columns 2,3,4,5" as the dialog's entries.
bool SplitColumns(const std::string& text, std::array<std::string, 4>& entries) {
    size_t start = 0;
    for (size_t i = 0; i < 4; ++i) {
        const auto comma = text.find(',', start);
        if ((i < 3) != (comma != std::string::npos)) return false;
        entries[i] = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma + 1;
    }
    return true;
}

// The figures of a finished import, or its refusal or fatal end.
int ShowImport(CliContext& ctx, const commands::Outcome& outcome, const ImportSummary& summary) {
    if (!outcome.done()) return ShowOutcome(ctx, outcome);
    if (ctx.session.DataStructure != 3)
        ctx.out << "Lines read: " << summary.linesRead << ", rejected: " << summary.linesRejected << kRepeatedText
                << summary.linesRepeated << kOverLimitText << summary.linesOverLimit << ")\n"
                << EscapeControlCharacters(RejectedFigureText(summary.linesRejected, summary.rejectedPath)) << '\n';
    ctx.out << "History database: " << EscapeControlCharacters(ctx.session.HistoryDbPath) << '\n';
    // The data-quality summary, also written beside History.mdb.
    ctx.out << '\n' << EscapeControlCharacters(summary.qualityText);
    if (!summary.summaryPath.empty())
        ctx.out << "(this summary is in " << EscapeControlCharacters(summary.summaryPath) << ")\n";
    return kExitDone;
}

// Selects the data as the data selection window does and derives the paths.
bool SelectData(CliContext& ctx, int structure, const std::string& path) {
    if (commands::SelectImportData(ctx.session, {structure, path}).done()) return true;
    ctx.err << "korvalin-cli: " << path << " is not a file\n";
    return false;
}

int ImportWithColumns(CliContext& ctx, const std::string& columns) {
    Session& s = ctx.session;
    const commands::ImportStart start = commands::StartImport(s);
    if (!start.done() || !start.analysis) return ShowOutcome(ctx, start);
    if (columns.empty()) {
        // The preview shows the file's own bytes: its control characters are shown escaped.
        ctx.out << EscapeControlCharacters(start.analysis->ImportPreviewText);
        ctx.out.flush();
        // The example keeps the structure: without it a directory's sample would be imported alone.
        const std::string structure = s.DataStructure == 2 ? " --structure 2" : "";
        ctx.err << "korvalin-cli: name the columns of the stock name, date, price and volume, for example\n"
                << "  korvalin-cli import " << EscapeControlCharacters(s.ImportPath) << structure
                << " --columns 2,3,4,5\n";
        return kExitRefused;
    }
    std::array<std::string, 4> entries;
    std::optional<ColumnMapping> mapping;
    if (SplitColumns(columns, entries)) mapping = AcceptColumnEntries(entries, start.analysis->ColumnTypes, s.Regional);
    if (!mapping) {
        ctx.err << "korvalin-cli: --columns " << columns
                << " not accepted: four different column numbers 1 to 19, each of a column whose type is defined "
                   "in the preview\n";
        return kExitRefused;
    }
    const commands::ImportOutcome outcome = commands::ImportWithColumns(s, {*mapping, {}});
    return ShowImport(ctx, outcome, outcome.summary);
}

}  // namespace

int RunImportCommand(CliContext& ctx) {
    constexpr const char* kWho = "korvalin-cli import";
    std::string structureText = "1", columns;
    bool accepted = TakeOption(ctx.err, kWho, ctx.args, "--structure", structureText) >= 0 &&
                    TakeOption(ctx.err, kWho, ctx.args, "--columns", columns) >= 0 &&
                    CheckArguments(ctx.err, kWho, ctx.args, 1, 1, "PATH");
    if (accepted && structureText != "1" && structureText != "2" && structureText != "3") {
        ctx.err << kWho << ": --structure takes 1, 2 or 3, not '" << structureText << "'\n";
        accepted = false;
    }
    if (!accepted) {
        ctx.err << kImportUsage;
        return kExitRefused;
    }
    const int structure = structureText[0] - '0';
    if (!SelectData(ctx, structure, ctx.args[0])) return kExitRefused;
    if (structure == 3) {
        const commands::ImportStart start = commands::StartImport(ctx.session);
        return ShowImport(ctx, start, start.summary);
    }
    return ImportWithColumns(ctx, columns);
}

int DemoImportStep(CliContext& ctx, const std::string& folder, std::string& historyDbPath) {
    Session& s = ctx.session;
    // Beside the program, or in the installed program's data folder.
    const std::optional<std::string> shipped = FindProgramFile(s.AppDir, kDemoSampleFile);
    if (!shipped) {
        ctx.err << "korvalin-cli: " << kDemoSampleMissingText << ' ' << s.AppDir + kDemoSampleFile << '\n';
        return kExitRefused;
    }
    const std::string& sample = *shipped;
    std::error_code ec;
    // The sample is copied into the working folder, so that History.mdb and the results
    // are made there and the program's folder stays as it is.
    if (!fs::create_directories(folder, ec) && ec) {
        ctx.err << "korvalin-cli: cannot create the folder " << folder << ": " << ec.message() << '\n';
        return kExitFatal;
    }
    const std::string copy = (fs::absolute(folder, ec) / kDemoSampleFile).lexically_normal().string();
    // The program's own folder (also through a link) holds the sample already, and a copy
    // onto itself fails: it is imported there, as the data selection's sample is.
    if (!fs::equivalent(sample, copy, ec)) fs::copy_file(sample, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        ctx.err << "korvalin-cli: cannot copy " << sample << " to " << copy << ": " << ec.message() << '\n';
        return kExitFatal;
    }
    ctx.out << "Demonstration sample: " << copy << '\n';
    ctx.out.flush();
    if (!SelectData(ctx, 1, copy)) return kExitRefused;
    // The sample is written with a decimal point and ISO dates whatever the system's
    // settings are; it is read that way, and the session's settings are kept for the rest.
    struct KeepSettings {
        Session& s;
        RegionalSettings saved;
        ~KeepSettings() { s.Regional = saved; }
    } keep{s, s.Regional};
    s.Regional = RegionalSettings{};
    const int status = ImportWithColumns(ctx, kDemoSampleColumns);
    if (status == kExitDone) historyDbPath = s.HistoryDbPath;
    return status;
}

}  // namespace korvalin::cli

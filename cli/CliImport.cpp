#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "CliCommands.h"
#include "CliUsage.h"
#include "ConsoleUserInterface.h"
#include "commands/ImportCommands.h"
#include "commands/SelectionCommands.h"
#include "history/DataSource.h"
#include "import/ColumnAnalysis.h"
#include "shell/Failures.h"
#include "shell/ProgramFiles.h"
#include "shell/Session.h"

namespace korvalin::cli {

namespace {

namespace fs = std::filesystem;

// The hint before the preview, so that it does not scroll away above the rows.
constexpr const char* kColumnsHintText =
    "korvalin-cli: name the columns of the stock name, date, price and volume, for example\n";
constexpr size_t kDefaultPreviewRows = 10;
constexpr const char* kRowEnd = "\r\n";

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
    std::error_code ec;
    ctx.err << "korvalin-cli: " << path << " is not a file"
            << (std::filesystem::is_directory(path, ec) ? " (--structure 2 imports the files of a folder)" : "")
            << '\n';
    return false;
}

// "--rows N": a positive whole number; a number beyond the preview's rows shows them all.
std::optional<size_t> ParseRows(const std::string& text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    size_t rows = 0;
    for (const char c : text) rows = std::min<size_t>(rows * 10 + static_cast<size_t>(c - '0'), kPreviewLines + 1);
    if (rows == 0) return std::nullopt;
    return rows;
}

// The preview with the first `rows` of the file's rows only: its heading and dotted line,
// those rows, then the dotted line and the type row. fileRows: the rows the preview holds.
std::string PreviewWithRows(const std::string& preview, size_t rows, size_t& fileRows) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < preview.size();) {
        const size_t end = preview.find(kRowEnd, start);
        const size_t next = end == std::string::npos ? preview.size() : end + std::string_view(kRowEnd).size();
        lines.push_back(preview.substr(start, next - start));
        start = next;
    }
    constexpr size_t kHead = 2, kTail = 2;
    fileRows = lines.size() >= kHead + kTail ? lines.size() - kHead - kTail : 0;
    if (fileRows <= rows) return preview;
    std::string shown;
    for (size_t i = 0; i < lines.size(); ++i)
        if (i < kHead + rows || i >= lines.size() - kTail) shown += lines[i];
    return shown;
}

// How the preview is shown: its rows, and the import command before "--columns" in the example.
struct PreviewRequest {
    size_t rows = kDefaultPreviewRows;
    std::string command;
};

int ImportWithColumns(CliContext& ctx, const std::string& columns, const PreviewRequest& preview = {}) {
    Session& s = ctx.session;
    const commands::ImportStart start = commands::StartImport(s);
    if (!start.done() || !start.analysis) return ShowOutcome(ctx, start);
    if (columns.empty()) {
        ctx.out << kColumnsHintText << "  " << EscapeControlCharacters(preview.command) << " --columns 2,3,4,5\n";
        size_t fileRows = 0;
        // The preview shows the file's own bytes: its control characters are shown escaped.
        ctx.out << EscapeControlCharacters(PreviewWithRows(start.analysis->ImportPreviewText, preview.rows, fileRows));
        if (preview.rows < fileRows)
            ctx.out << "(" << preview.rows << " of the preview's " << fileRows << " rows shown; --rows N shows more)\n";
        ctx.out.flush();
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
    std::string structureText = "1", columns, extension, rowsText;
    int haveColumns = 0, haveExtension = 0, haveRows = 0;
    bool accepted = TakeOption(ctx.err, kWho, ctx.args, "--structure", structureText) >= 0 &&
                    (haveColumns = TakeOption(ctx.err, kWho, ctx.args, "--columns", columns)) >= 0 &&
                    (haveExtension = TakeOption(ctx.err, kWho, ctx.args, "--extension", extension)) >= 0 &&
                    (haveRows = TakeOption(ctx.err, kWho, ctx.args, "--rows", rowsText)) >= 0 &&
                    CheckArguments(ctx.err, kWho, ctx.args, 1, 1, "PATH");
    if (accepted && structureText != "1" && structureText != "2" && structureText != "3") {
        ctx.err << kWho << ": --structure takes 1, 2 or 3, not '" << structureText << "'\n";
        accepted = false;
    }
    PreviewRequest preview;
    if (accepted && haveRows > 0) {
        const std::optional<size_t> rows = ParseRows(rowsText);
        if (!rows) {
            ctx.err << kWho << ": --rows takes a positive whole number, not '" << rowsText << "'\n";
            accepted = false;
        } else if (haveColumns > 0 || structureText == "3") {
            ctx.err << kWho << ": --rows sets the rows of the preview, which "
                    << (haveColumns > 0 ? "--columns" : "--structure 3") << " skips\n";
            accepted = false;
        } else {
            preview.rows = *rows;
        }
    }
    const std::string path = ctx.args.empty() ? std::string() : ctx.args[0];
    std::error_code ec;
    const bool folder = accepted && structureText == "2" && fs::is_directory(path, ec);
    if (accepted && haveExtension > 0) {
        // The part of a name after its last dot; "*.csv" and ".csv" are taken for "csv".
        if (extension.rfind("*.", 0) == 0)
            extension.erase(0, 2);
        else if (extension.rfind('.', 0) == 0)
            extension.erase(0, 1);
        if (extension.find_first_of("./*") != std::string::npos) {
            ctx.err << kWho << ": --extension takes the part of a file name after its last dot, not '" << extension
                    << "'\n";
            accepted = false;
        } else if (!folder) {
            ctx.err << kWho << ": --extension goes with --structure 2 and a FOLDER (a file gives its own)\n";
            accepted = false;
        }
    }
    if (!accepted) return RefuseCall(ctx.err, "import");
    const int structure = structureText[0] - '0';
    Session& s = ctx.session;
    if (folder) {
        const commands::ImportFolderChoice choice = commands::SelectImportFolder(
            s, {path, haveExtension > 0 ? std::optional<std::string>(extension) : std::nullopt});
        if (!choice.done()) return ShowOutcome(ctx, choice);
        const std::string folderPath = s.DataDir.substr(0, s.DataDir.size() - 1);
        ctx.out << "Importing the " << choice.files << (choice.files == 1 ? " file " : " files ")
                << EscapeControlCharacters(commands::FilesPattern(choice.extension)) << " of "
                << EscapeControlCharacters(folderPath) << '\n';
        // The example names the folder again: the same choice is made from it. An empty
        // extension is written as "", else the next option would be taken for it.
        preview.command = "korvalin-cli import " + folderPath + " --structure 2" +
                          (haveExtension > 0 ? " --extension " + (extension.empty() ? std::string("\"\"") : extension)
                                             : std::string());
        return ImportWithColumns(ctx, columns, preview);
    }
    if (!SelectData(ctx, structure, path)) return kExitRefused;
    if (structure == 3) {
        const commands::ImportStart start = commands::StartImport(s);
        return ShowImport(ctx, start, start.summary);
    }
    // The example keeps the structure: without it a directory's sample would be imported alone.
    preview.command = "korvalin-cli import " + s.ImportPath + (structure == 2 ? " --structure 2" : "");
    return ImportWithColumns(ctx, columns, preview);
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

#include <cstdio>
#include <filesystem>
#include <string>

#include "CliCommands.h"
#include "import/ColumnAnalysis.h"
#include "import/DataSource.h"
#include "import/ImportPipeline.h"
#include "shell/Failures.h"
#include "shell/Session.h"

namespace korvalin::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kImportUsage =
    "Usage: korvalin-cli import PATH [--structure 1|2|3] [--columns SYMBOL,DATE,PRICE,VOLUME]\n"
    "  structure 1: PATH is one text file; 2: PATH is one file of a directory whose files with the\n"
    "  same extension are all imported; 3: PATH is a History.mdb holding a History1 table.\n";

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

void PrintSummary(CliContext& ctx, const ImportSummary& summary) {
    if (!summary.completed) return;
    if (ctx.session.DataStructure != 3)
        std::printf("Lines read: %ld, rejected: %ld (each rejected line is in the log %s)\n", summary.linesRead,
                    summary.linesRejected, ctx.session.LogFile.path().c_str());
    std::printf("History database: %s\n", ctx.session.HistoryDbPath.c_str());
}

// Selects the data as the data selection window does and derives the paths.
bool SelectData(CliContext& ctx, int structure, const std::string& path) {
    Session& s = ctx.session;
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    s.DataStructure = structure;
    s.ImportPath = ec ? path : absolute.lexically_normal().string();
    s.HistoryDbPath.clear();
    DerivePaths(s);
    if (s.PathError != 0) {
        std::fprintf(stderr, "korvalin-cli: %s is not a file\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int ImportWithColumns(CliContext& ctx, const std::string& columns) {
    Session& s = ctx.session;
    const ColumnAnalysis analysis = AnalyzeImportFile(s, s.ImportPath);
    if (columns.empty()) {
        std::fwrite(s.ImportPreviewText.data(), 1, s.ImportPreviewText.size(), stdout);
        // The example keeps the structure: without it a directory's sample would be imported alone.
        const std::string structure = s.DataStructure == 2 ? " --structure 2" : "";
        std::fprintf(stderr,
                     "korvalin-cli: name the columns of the stock name, date, price and volume, for example\n"
                     "  korvalin-cli import %s%s --columns 2,3,4,5\n",
                     s.ImportPath.c_str(), structure.c_str());
        return kExitRefused;
    }
    std::array<std::string, 4> entries;
    std::optional<ColumnMapping> mapping;
    if (SplitColumns(columns, entries)) mapping = AcceptColumnEntries(entries, analysis.ColumnTypes, s.Regional);
    if (!mapping) {
        std::fprintf(stderr,
                     "korvalin-cli: --columns %s not accepted: four different column numbers 1 to 19, each of a "
                     "column whose type is defined in the preview\n",
                     columns.c_str());
        return kExitRefused;
    }
    const ImportSummary summary = RunImport(s, *mapping);
    PrintSummary(ctx, summary);
    return summary.completed ? kExitDone : kExitRefused;
}

int RunImportCommand(CliContext& ctx) {
    constexpr const char* kWho = "korvalin-cli import";
    std::string structureText = "1", columns;
    bool accepted = TakeOption(kWho, ctx.args, "--structure", structureText) >= 0 &&
                    TakeOption(kWho, ctx.args, "--columns", columns) >= 0 &&
                    CheckArguments(kWho, ctx.args, 1, 1, "PATH");
    if (accepted && structureText != "1" && structureText != "2" && structureText != "3") {
        std::fprintf(stderr, "%s: --structure takes 1, 2 or 3, not '%s'\n", kWho, structureText.c_str());
        accepted = false;
    }
    if (!accepted) {
        std::fputs(kImportUsage, stderr);
        return kExitRefused;
    }
    const int structure = structureText[0] - '0';
    if (!SelectData(ctx, structure, ctx.args[0])) return kExitRefused;
    if (structure == 3) {
        const ImportSummary summary = RunImport(ctx.session, ColumnMapping{});
        PrintSummary(ctx, summary);
        return summary.completed ? kExitDone : kExitRefused;
    }
    return ImportWithColumns(ctx, columns);
}

int DemoImportStep(CliContext& ctx, const std::string& folder, std::string& historyDbPath) {
    Session& s = ctx.session;
    const std::string sample = s.AppDir + kDemoSampleFile;
    std::error_code ec;
    if (!fs::is_regular_file(sample, ec)) {
        std::fprintf(stderr, "korvalin-cli: %s %s\n", kDemoSampleMissingText, sample.c_str());
        return kExitRefused;
    }
    // The sample is copied into the working folder, so that History.mdb and the results
    // are made there and the program's folder stays as it is.
    if (!fs::create_directories(folder, ec) && ec) {
        std::fprintf(stderr, "korvalin-cli: cannot create the folder %s: %s\n", folder.c_str(), ec.message().c_str());
        return kExitFatal;
    }
    const std::string copy = (fs::absolute(folder, ec) / kDemoSampleFile).lexically_normal().string();
    // The program's own folder (also through a link) holds the sample already, and a copy
    // onto itself fails: it is imported there, as the data selection's sample is.
    if (!fs::equivalent(sample, copy, ec)) fs::copy_file(sample, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "korvalin-cli: cannot copy %s to %s: %s\n", sample.c_str(), copy.c_str(),
                     ec.message().c_str());
        return kExitFatal;
    }
    std::printf("Demonstration sample: %s\n", copy.c_str());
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

// korvalin-cli export: tables of the results (and of the history, by name) as CSV files.
#include <ostream>
#include <string>

#include "CliCommands.h"
#include "CliUsage.h"
#include "commands/ExportCommands.h"
#include "commands/SelectionCommands.h"
#include "shell/Session.h"

namespace korvalin::cli {

namespace {

// The value of --separator as a character; 0 when it is none of the three.
char SeparatorOf(const std::string& value) {
    if (value == "," || value == ";") return value[0];
    if (value == "tab" || value == "\t") return '\t';
    return 0;
}

// The comma added at the end closes the last name, so no step is needed after the loop. Empty
// parts are skipped: "a,,b" gives a and b, and "," gives nothing. Blanks are kept as part of a
// name.
std::vector<std::string> NamesOf(const std::string& list) {
    std::vector<std::string> names;
    std::string name;
    for (const char c : list + ",") {
        if (c != ',') {
            name += c;
        } else if (!name.empty()) {
            names.push_back(name);
            name.clear();
        }
    }
    return names;
}

}  // namespace

int RunExportCommand(CliContext& ctx) {
    constexpr const char* kWho = "korvalin-cli export";
    std::string tables, folder, separator, decimal;
    // A refusal is passed down the chain as -1, so later options are not tried and given[3] alone
    // tells whether one was refused. Otherwise each entry is 0 for absent or 1 for given.
    int given[4] = {};
    given[0] = TakeOption(ctx.err, kWho, ctx.args, "--tables", tables);
    given[1] = given[0] < 0 ? -1 : TakeOption(ctx.err, kWho, ctx.args, "--to", folder);
    given[2] = given[1] < 0 ? -1 : TakeOption(ctx.err, kWho, ctx.args, "--separator", separator);
    given[3] = given[2] < 0 ? -1 : TakeOption(ctx.err, kWho, ctx.args, "--decimal", decimal);
    if (given[3] < 0 || !CheckArguments(ctx.err, kWho, ctx.args, 1, 1, "PATH")) {
        return RefuseCall(ctx.err, "export");
    }
    commands::ExportRequest request;
    request.folder = folder;
    // The decimal sign is settled before the separator, whose default depends on it.
    if (given[3] > 0) {
        if (decimal != "." && decimal != ",") {
            ctx.err << kWho << ": --decimal must be . or , (not '" << EscapeControlCharacters(decimal) << "')\n";
            return kExitRefused;
        }
        request.format.decimal = decimal[0];
    }
    if (given[2] > 0) {
        request.format.separator = SeparatorOf(separator);
        if (!request.format.separator) {
            ctx.err << kWho << ": --separator must be , or ; or tab (not '" << EscapeControlCharacters(separator)
                    << "')\n";
            return kExitRefused;
        }
    } else if (request.format.decimal == ',') {
        // With a decimal comma and a comma separator, 1,5 would read as two fields, so the default
        // moves to a semicolon.
        request.format.separator = ';';
    }
    if (given[0] > 0) {
        request.tables = NamesOf(tables);
        // "--tables ," gets here with no names. An empty list would reach ExportTables looking
        // just like the option left out.
        if (request.tables.empty()) {
            ctx.err << kWho << ": --tables names no table\n";
            return kExitRefused;
        }
    }
    // Likewise an empty --to could not be told from no --to once it is in request.folder.
    if (given[1] > 0 && folder.empty()) {
        ctx.err << kWho << ": FOLDER is empty\n";
        return kExitRefused;
    }

    Session& s = ctx.session;
    const std::string path = HistoryDbOf(ctx.args[0]);
    if (!commands::SelectHistoryDatabase(s, path).done()) {
        ctx.err << kWho << ": no History.mdb at "
                << EscapeControlCharacters(s.HistoryDbPath.empty() ? path : s.HistoryDbPath) << '\n';
        return kExitRefused;
    }
    const commands::ExportOutcome outcome = commands::ExportTables(s, request);
    // An export that was not done lists none of its files; ShowOutcome alone reports it and gives
    // the status.
    if (!outcome.done()) return ShowOutcome(ctx, outcome);
    for (const auto& t : outcome.tables) ctx.out << EscapeControlCharacters(t.path) << ": " << t.rows << " rows\n";
    ctx.out << "Exported " << outcome.tables.size() << " tables to " << EscapeControlCharacters(outcome.folder) << '\n';
    return kExitDone;
}

}  // namespace korvalin::cli

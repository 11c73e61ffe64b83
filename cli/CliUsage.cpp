/*
 * Holds the help texts of the program in one constant table and builds three kinds of output from
 * it: the full usage of one command, the list of all commands, and the short refusal after a wrong
 * call. A command name is looked up in the table, its synopsis is split into lines and laid out
 * again under the program name, and the result goes to the stream the caller passed. Requests for
 * help are answered before a command runs, and an empty result tells the caller to go on. Nothing
 * here changes the table, so pointers to its entries stay usable.
 */
#include "CliUsage.h"

#include <ostream>
#include <sstream>

#include "shell/Failures.h"

namespace korvalin::cli {

namespace {

constexpr const char* kProgram = "korvalin-cli";
// Its width is also the indent of the second and later forms, which puts the program name of each
// form in one column.
constexpr const char* kUsagePrefix = "Usage: ";
// Brings a summary to the column where the explanations in the details texts and in the program's
// options begin. A change of that column has to be made in all three places.
constexpr const char* kSummaryIndent = "                      ";

// Ends right after the "Commands:" line, because ProgramUsageText appends the entries directly to
// it. The program name is written out here, so a change of kProgram doesn't reach this text.
constexpr const char* kProgramHead =
    "Usage: korvalin-cli [--locale NAME] COMMAND [ARGUMENTS]\n"
    "\n"
    "Analyses a stock market from daily quotes, as the Korvalin windows do.\n"
    "\n"
    "Commands:\n";
// Begins with a line break to set the options apart from the last command entry.
constexpr const char* kProgramTail =
    "\n"
    "Options:\n"
    "  --locale NAME       regional settings for numbers and dates (default: the system's)\n"
    "  --help, --version\n"
    "Each option is given at most once; after \"--\" every argument is taken as it is.\n"
    "\"korvalin-cli help COMMAND\" or \"korvalin-cli COMMAND --help\" shows a command's usage.\n"
    "\n"
    "Exit status: 0 done, 1 a warning or a refused input, 2 a fatal error, 130 cancelled\n"
    "(Ctrl-C or SIGTERM; the command says what it kept).\n";

// The fields are filled by position and are all plain strings, so two swapped ones still compile.
// A new option belongs in three of them: synopsis, details and options. Details end with a line
// break and summaries don't, because CommandUsageText adds its blank lines on that assumption. The
// vector is built during start-up, so the initializer of a global in another source file can't
// rely on it being filled.
const std::vector<CommandUsage> kUsages = {
    {"import",
     "import PATH [--structure 1|2|3] [--extension EXT]\n"
     "       [--columns SYMBOL,DATE,PRICE,VOLUME] [--rows N]",
     "build History.mdb from text files or from a database with a History1 table",
     "  PATH                a text file (structure 1); a folder, or one of its files whose\n"
     "                      extension is then taken (structure 2); a History.mdb holding a\n"
     "                      History1 table (structure 3). History.mdb is built beside it.\n"
     "  --structure N       1 one text file (default), 2 the files of a folder with one extension,\n"
     "                      3 a database with a History1 table, imported as it is\n"
     "  --extension EXT     structure 2 with a folder: its files *.EXT (default: the most common\n"
     "                      extension among its files)\n"
     "  --columns S,D,P,V   the preview's column numbers of the stock name, date, price and\n"
     "                      volume; without it the file's preview is shown and nothing imported\n"
     "  --rows N            the rows of the file the preview shows (default 10, at most 100)\n",
     "--structure --extension --columns --rows", "import ~/quotes/prices.csv --columns 2,3,4,5"},
    {"demo", "demo [FOLDER]", "import and analyse the demonstration sample in FOLDER",
     "  FOLDER              the working folder, made when missing (default ~/korvalin-demo): the\n"
     "                      sample is copied there, History.mdb and RESULTS/ are made beside it;\n"
     "                      the splits are estimated and the analysis runs as the dialog opens\n",
     "", "demo /tmp/korvalin-demo"},
    {"splits",
     "splits estimate|update|remove|list PATH\n"
     "splits set PATH SYMBOL DATE FACTOR [--force]\n"
     "splits delete PATH SYMBOL DATE\n"
     "splits import PATH LIST.csv [--skip-bad]\n"
     "splits export PATH [LIST.csv]",
     "estimate, apply, remove, list or edit the stock splits; events from and to a list",
     "  PATH                a History.mdb or the data folder that holds it\n"
     "  estimate            estimate the split events and coefficients from scratch\n"
     "  update              set the coefficients from the split events (SplitsEvents)\n"
     "  remove              set every coefficient to 1\n"
     "  list                print the applied split factors\n"
     "  set                 give the stock's event on DATE the FACTOR (a new event when none)\n"
     "  delete              delete the stock's event on DATE\n"
     "  DATE, FACTOR        read under the regional settings (--locale), DATE as the trade date\n"
     "                      column stores it\n"
     "  --force             set: store the event although History holds no quote of SYMBOL\n"
     "                      (for a stock of a later import)\n"
     "  import              take the events of LIST.csv: one SYMBOL,DATE,FACTOR a line after an\n"
     "                      optional header; with ';' between the fields its numbers follow the\n"
     "                      regional settings, with ',' they have a point. Nothing is written\n"
     "                      when a line is refused\n"
     "  --skip-bad          import: write the good lines and list the refused ones\n"
     "  export              write the events as such a list (to standard output without LIST.csv)\n",
     "--force --skip-bad", "splits set ~/quotes ACME 2024-03-14 2"},
    {"analyze",
     "analyze PATH [--preset profit-demo|portfolio|market] [--display FROM:TO]\n"
     "        [--analyze FROM:TO] [--correlation X] [--money-filter 1|2|3]",
     "perform the stock market analysis",
     "  PATH                a History.mdb or the data folder that holds it\n"
     "  --preset NAME       the parameters dialog's preset (default profit-demo)\n"
     "  --display FROM:TO   the displayed trading days, DateNums or dates (a date that is no\n"
     "  --analyze FROM:TO   trading day stands for the nearest trading day inside the range);\n"
     "                      they replace the preset's windows and are corrected as the dialog\n"
     "                      corrects them\n"
     "  --correlation X     the correlation limit, -1 to 1 (negative: no trend groups)\n"
     "  --money-filter N    the one day money volume for a stock, 1, 2 or 3 as the dialog lists\n",
     "--preset --display --analyze --correlation --money-filter",
     "analyze ~/quotes --preset market --display 2023-01-02:2024-03-22"},
    {"verify", "verify PATH [--step N]", "verify the portfolio picking over moving windows of the history",
     "  PATH                a History.mdb or the data folder that holds it\n"
     "  --step N            the update step in trading days, 1 to the trading days of the\n"
     "                      history less 40 (default 20, or that largest step)\n",
     "--step", "verify ~/quotes --step 20"},
    {"view", "view PATH [--browser PROGRAM]", "open the results report in the internet browser",
     "  PATH                a History.mdb or the data folder that holds it; its\n"
     "                      RESULTS/Korvalin.htm opens in the browser (xdg-open, else the one\n"
     "                      remembered in Torvane.ini)\n"
     "  --browser PROGRAM   the browser when neither is found; it is remembered\n",
     "--browser", "view ~/quotes"},
    {"export",
     "export PATH [--tables NAME,...] [--to FOLDER] [--separator ,|;|tab] [--decimal .|,]",
     "write tables of the results (and History, SplitsEvents) as CSV files",
     "  PATH                a History.mdb or the data folder that holds it\n"
     "  --tables NAMES      the tables to write, separated by commas (default: every table of\n"
     "                      RESULTS/Results.mdb); History and SplitsEvents of History.mdb on\n"
     "                      request\n"
     "  --to FOLDER         where TABLE.csv files go (default RESULTS/CSV)\n"
     "  --separator S       the field separator: , ; or tab (default , or ; with --decimal ,)\n"
     "  --decimal D         the decimal mark of numbers: . (default) or ,\n",
     "--tables --to --separator --decimal", "export ~/quotes --separator \";\" --decimal ,"},
    {"help",
     "help [COMMAND]\n"
     "help --open [--browser PROGRAM]",
     "this text, a command's usage, or the help page in the browser",
     "  COMMAND             print the usage of that command\n"
     "  --open              open the help page KorvalinHelp.htm as view opens the report\n"
     "  --browser PROGRAM   the browser when none is found; it is remembered\n",
     "--open --browser", "help import"},
};

// A line break at the end adds no empty line: "a\nb" and "a\nb\n" both give two lines, and an
// empty text gives none.
std::vector<std::string> Lines(const char* text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The synopsis as "Usage:" lines: the first form after "Usage: korvalin-cli ", each further
// form below it, a continuation under the form's arguments.
std::string SynopsisText(const CommandUsage& usage) {
    // The head is 20 characters wide: 7 for the prefix, 12 for the program name and 1 blank. A
    // continuation gets that many blanks before its own. The one of import begins with 7, the
    // length of "import ", so its first option starts in column 27, right under PATH.
    const std::string head = std::string(kUsagePrefix) + kProgram + ' ';
    std::string text;
    for (const std::string& line : Lines(usage.synopsis)) {
        // rfind with position 0 looks at the first character only, so this asks whether the line
        // begins with a blank. The first line of a synopsis must not, since the "Usage:" head is
        // given to a form only while the text is still empty.
        if (line.rfind(' ', 0) == 0)
            text += std::string(head.size(), ' ') + line + '\n';
        else
            text += (text.empty() ? head : std::string(std::string(kUsagePrefix).size(), ' ') + kProgram + ' ') + line +
                    '\n';
    }
    return text;
}

// The search starts after the command word and stops at "--", so "splits list -- --help" is no
// request for help. Before that mark the word counts wherever it stands, even in the place of an
// option's value.
bool AsksForHelp(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size() && args[i] != "--"; ++i)
        if (args[i] == "--help" || args[i] == "-h") return true;
    return false;
}

}  // namespace

const std::vector<CommandUsage>& CommandUsages() {
    return kUsages;
}

// The comparison is by content, exact and case-sensitive. The pointer leads into the constant
// table, so the caller doesn't own it and must not free it.
const CommandUsage* FindCommandUsage(std::string_view name) {
    for (const CommandUsage& usage : kUsages)
        if (name == usage.name) return &usage;
    return nullptr;
}

// The synopsis text and the details already end their last line, so one line break after each
// makes a blank line or starts the example; the summary has none of its own and needs two.
std::string CommandUsageText(const CommandUsage& usage) {
    return SynopsisText(usage) + "\n" + usage.summary + "\n\n" + usage.details + "\nExample:\n  " + kProgram + ' ' +
           usage.example + '\n';
}

std::string ProgramUsageText() {
    std::string text = kProgramHead;
    for (const CommandUsage& usage : kUsages) {
        // Continuation lines get the same two blanks as the forms, so the alignment written in the
        // table is kept.
        for (const std::string& line : Lines(usage.synopsis)) text += "  " + line + '\n';
        text += std::string(kSummaryIndent) + usage.summary + '\n';
    }
    return text + kProgramTail;
}

// Meant to be called before a command is run: a value is the exit status of a request already
// answered, nullopt leaves the arguments to the normal course. Asked-for help goes to out with
// kExitDone, a refusal to err with kExitRefused.
std::optional<int> ShowAskedUsage(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return std::nullopt;
    // Plain "help" and forms such as "help --open" pass this branch by, because no command is
    // named in the second place. "help --help" gets its answer further down, where help is looked
    // up like another command.
    if (args[0] == "help" && args.size() >= 2 && args[1].rfind("--", 0) != 0) {
        constexpr const char* kWho = "korvalin-cli help";
        // A surplus argument is reported before the name is looked up, so "help nosuch extra"
        // complains about "extra".
        if (args.size() > 2) {
            err << kWho << ": unexpected argument '" << args[2] << "'\n";
            return RefuseCall(err, "help");
        }
        const CommandUsage* usage = FindCommandUsage(args[1]);
        if (!usage) {
            err << kWho << ": unknown command '" << args[1] << "'\n";
            return RefuseCall(err, "help");
        }
        out << CommandUsageText(*usage);
        return kExitDone;
    }
    const CommandUsage* usage = FindCommandUsage(args[0]);
    // An unknown command word gives nullopt even with --help after it, so reporting it is left to
    // the caller.
    if (!usage || !AsksForHelp(args)) return std::nullopt;
    out << CommandUsageText(*usage);
    return kExitDone;
}

// The caller writes the line that names the fault first; this adds only the synopsis, which keeps
// that line in view instead of burying it under the full details. For a name outside the table
// nothing is printed, but the status is still that of a refusal, so the result can be returned
// directly.
int RefuseCall(std::ostream& err, std::string_view name) {
    if (const CommandUsage* usage = FindCommandUsage(name))
        err << SynopsisText(*usage) << "See \"" << kProgram << " help " << usage->name
            << "\" for its arguments and options.\n";
    return kExitRefused;
}

}  // namespace korvalin::cli

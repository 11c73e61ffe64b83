#pragma once
// The results report Korvalin.htm: the last step of every analysis run, written in one
// pass into the results folder, Windows-1252 with CR LF line ends.
#include <future>

#include "shell/RegionalSettings.h"

namespace korvalin {

struct AnalysisRequest;
namespace splits {
struct SplitsList;
}
struct Session;

inline constexpr const char* kReportFileName = "Korvalin.htm";

// Writes ResultsDir + "Korvalin.htm" afresh: the header with the processing time (now),
// the paths and the windows, the contents, the seven sections with the review blocks and
// the splits list of HistoryDbPath (which leaves s.SplitsListText rebuilt). Throws
// FileError when the file cannot be created or written; failures of the blocks carry
// their own ErrorPosition.
void WriteResultsReport(Session& s);
// The same with a given processing date and time.
void WriteResultsReport(Session& s, const DateTime& processingTime);
// The same for the paths, windows and calendar of a run's request (the driver's call).
void WriteResultsReport(Session& s, const AnalysisRequest& run);
// The same with the splits list read meanwhile (the driver starts it when the run begins:
// History.mdb does not change during a run); its failure shows here at the list's position.
void WriteResultsReport(Session& s, const AnalysisRequest& run, std::future<splits::SplitsList>& splitsList);
// The general form: the list read meanwhile when `splitsList` is given, else read here.
void WriteResultsReport(Session& s, const AnalysisRequest& run, const DateTime& processingTime,
                        std::future<splits::SplitsList>* splitsList);
void WriteResultsReport(Session& s, const AnalysisRequest& run, const DateTime& processingTime);

}  // namespace korvalin

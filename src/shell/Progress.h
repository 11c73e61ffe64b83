#pragma once
// The progress bar operations of long work. The bar runs from 0 to 100; a step moves the
// display only when the value has grown by more than half a unit since it was last shown,
// so tiny increments cost nothing. A reset and every step throw Cancelled when a cancel was
// requested (shell/Cancellation.h); the end does not, as it may follow the operation's commit.
#include <string>

namespace korvalin {

struct Session;

// One step per unit of work: the increment is 99 / max(total, 1).
void ProgressBegin(Session& s, long total);
// One step per text line of the file: the increment is 2000 / max(file length, 1).
void ProgressBeginFile(Session& s, const std::string& path);
void ProgressReset(Session& s);
void ProgressStep(Session& s);
void ProgressEnd(Session& s);

}  // namespace korvalin

#include "shell/Progress.h"

#include <algorithm>
#include <filesystem>

#include "shell/Cancellation.h"
#include "shell/Session.h"

namespace korvalin {

void ProgressBegin(Session& s, long total) {
    s.ProgressIncrement = 99.0 / static_cast<double>(std::max(total, 1L));
    ProgressReset(s);
}

void ProgressBeginFile(Session& s, const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const double length = ec ? 0.0 : static_cast<double>(size);
    s.ProgressIncrement = 2000.0 / std::max(length, 1.0);
    ProgressReset(s);
}

void ProgressReset(Session& s) {
    s.ProgressShown = 0.0;
    s.ProgressValue = 0.0;
    s.ui.SetProgress(0.0f);
    s.ui.SetBusy(true);
    s.ui.ProcessEvents();
    ThrowIfCancelRequested();
}

void ProgressStep(Session& s) {
    s.ProgressValue += s.ProgressIncrement;
    if (s.ProgressValue > s.ProgressShown + 0.5) {
        s.ProgressShown = s.ProgressValue;
        if (s.ProgressValue > 100.0) s.ProgressValue = 100.0;
        s.ui.SetProgress(static_cast<float>(s.ProgressValue));
        s.ui.ProcessEvents();
    }
    // Checked at every step, shown or not: a signal sets the flag at any moment, while the
    // windows' button is seen only when the events run above.
    ThrowIfCancelRequested();
}

void ProgressEnd(Session& s) {
    s.ProgressShown = 0.0;
    s.ProgressValue = 0.0;
    s.ui.SetProgress(0.0f);
    s.ui.SetBusy(false);
    s.ui.ProcessEvents();
}

}  // namespace korvalin

#pragma once
// The checked edits of split events now live with the table they change; this name is kept
// for the callers that include it.
#include "splits/SplitsEventsTable.h"

#pragma once
// The task runner as the application context runs it: a host over the context's device-logic
// interface and organisation cache, started with the context and stopped at its end.

#include "live/TaskRunner.h"

class CCoreContext;

// Creates the runner, stores it in the context's slot and starts its thread once.
bool StartContextTaskRunner(CCoreContext& context);
// Stops the thread, clears the slot and deletes the runner.
void StopContextTaskRunner(CCoreContext& context);
// The refusal notice of the runner, on its thread; no window acts on refusals.
void TaskRunnerNotify(tagTaskStep step, int reason);

// After the organisation was rebuilt (103 with state 2) or the device list changed (402).
void RefreshManageDlgCaptions();

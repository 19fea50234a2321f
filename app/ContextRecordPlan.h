#pragma once
// The record-plan service as the application context runs it: a host over the context's
// device-logic interface, organisation cache and flags, started at the end of the context's
// construction and stopped in its destruction.

#include "live/RecordPlanService.h"

class CCoreContext;

// Creates the service, stores it in the context's slot and starts its threads.
void StartContextRecordPlans(CCoreContext& context);
// Stops the threads, clears the slot and deletes the service.
void StopContextRecordPlans(CCoreContext& context);

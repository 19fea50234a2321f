#pragma once
// The task runner as the alarm centre's tests see it: every step queued is kept, and a test that
// plays the runner's part turns each into what the runner would send.

#include "live/TaskRunner.h"

#include <functional>
#include <vector>

class RecordingTaskSteps : public ITaskStepSink {
public:
    void PostStep(const tagTaskStep& step) override
    {
        steps.push_back(step);
        if (runner)
            runner(step);
    }

    std::vector<tagTaskStep> steps;
    std::function<void(const tagTaskStep&)> runner;
};

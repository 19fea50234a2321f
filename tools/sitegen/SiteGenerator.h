#pragma once
// A site of many devices for the administration store stand-in and the simulated site: departments
// in a tree, recorders of a few sizes with their channels and alarm inputs, written as the store's
// Site.xml. The benchmarks and the README's large site use it.

#include <string>

struct GeneratedSite {
    int devices = 10000;
    int channels = 100000;  // spread over the devices as evenly as whole recorders allow
    int departments = 100;  // ten top-level ones, the rest under them
    int alarmInputs = 2;    // per device
};

// Writes folder/Site.xml (the folder must exist). False, with the reason in error, when it cannot.
bool WriteGeneratedSite(const std::string& folder, const GeneratedSite& site, std::string* error = nullptr);

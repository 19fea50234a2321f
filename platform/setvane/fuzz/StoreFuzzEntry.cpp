/*
 * Turns one byte string into a run of a store reader, with the first byte choosing the reader and
 * the rest serving as its text. Results that break a rule end in abort, which a fuzzer records as
 * a crash; refused input is a normal outcome and returns 0.
 */
#include "StoreFuzzEntry.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "setvane/AdminStore.h"
#include "setvane/RecordPlans.h"
#include "../src/store/SiteReading.h"

int StoreFuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The remainder picks the reader, so a first byte of 7 gives 3, the alarm record plans.
    switch (data[0] % 4) {
    case 0: {
        setvane::SiteData site, eachChild;
        std::string error, eachChildError;
        const int read = setvane::ParseSite(text, site, &error);
        // Devices found by their end tags read as devices found by reading them.
        if (setvane::ParseSiteReadingEachChild(text, eachChild, &eachChildError) != read || eachChildError != error ||
            (read == setvane::STORE_OK && setvane::PrintSite(eachChild) != setvane::PrintSite(site)))
            std::abort();
        if (read == setvane::STORE_OK) {
            // Only the reader's survival on printed text is exercised here; the second result is
            // not compared.
            setvane::SiteData again;
            setvane::ParseSite(setvane::PrintSite(site), again);
        }
        break;
    }
    case 1: {
        std::vector<setvane::UserInfo> users;
        if (setvane::ParseUsers(text, users) == setvane::STORE_OK) {
            std::vector<setvane::UserInfo> again;
            setvane::ParseUsers(setvane::PrintUsers(users), again);
        }
        break;
    }
    default: {
        // The process number keeps fuzzers running side by side from sharing a file.
        const std::string path = "/tmp/setvane-fuzz-" + std::to_string(::getpid()) + ".xml";
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
        setvane::RecordPlans plans;
        if (setvane::LoadRecordPlans(path, data[0] % 4 == 3, plans))
            setvane::PrintRecordPlans(plans);
        std::remove(path.c_str());
        break;
    }
    }
    return 0;
}

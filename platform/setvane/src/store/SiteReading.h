#pragma once
// A site's text read as ParseSite reads it, but with each child of the root found by the cut's own
// reading of it: ParseSite first finds a device's text by its end tag and falls back to this when
// the device's reading shows that was not its end. The tests and the fuzzer hold both alike.

#include <string>
#include <string_view>

#include "setvane/AdminStore.h"

namespace setvane {

int ParseSiteReadingEachChild(std::string_view xml, SiteData& out, std::string* error = nullptr);

}  // namespace setvane

#pragma once
// The administration library tells the site's decoders a layout it is given: one process-wide
// listener (the simulated device site registers itself), called on the caller's thread.

#include <functional>
#include <string>

namespace setvane {

using DecoderLayoutListener = std::function<void(const std::string& decoderId, int windows)>;

// Registers the listener under a token (replacing any other); an empty listener with the same
// token removes it, another token's removal leaves it.
void SetDecoderLayoutListener(const void* token, DecoderLayoutListener listener);
void NotifyDecoderLayout(const std::string& decoderId, int windows);

}  // namespace setvane

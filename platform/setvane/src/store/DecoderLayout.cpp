/*
 * Keeps a single process-wide listener for decoder layouts, tagged with a token, and passes each
 * notification to it. A new registration replaces the previous one.
 */
#include "setvane/DecoderLayout.h"

#include <mutex>

namespace setvane {

namespace {

std::mutex listenerLock;
const void* listenerToken = nullptr;  // guarded by listenerLock
DecoderLayoutListener current;        // guarded by listenerLock

}  // namespace

void SetDecoderLayoutListener(const void* token, DecoderLayoutListener listener)
{
    std::lock_guard<std::mutex> guard(listenerLock);
    if (!listener) {
        // A stale token clears nothing, so a replaced owner cannot remove its successor's
        // listener.
        if (listenerToken == token) {
            listenerToken = nullptr;
            current = nullptr;
        }
        return;
    }
    listenerToken = token;
    current = std::move(listener);
}

void NotifyDecoderLayout(const std::string& decoderId, int windows)
{
    // Called on a copy outside the lock, so a listener can re-register without deadlock.
    DecoderLayoutListener listener;
    {
        std::lock_guard<std::mutex> guard(listenerLock);
        listener = current;
    }
    if (listener)
        listener(decoderId, windows);
}

}  // namespace setvane

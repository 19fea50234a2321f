/*
 * Yields no X11 backend: the factory returns null whatever string it is given.
 */
#include "backend/Backend.h"
namespace vela::ui {
std::unique_ptr<Backend> CreateX11Backend(const char*) { return nullptr; }
}

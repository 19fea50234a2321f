/*
 * Binds ALSA at run time instead of at link time: the first call of Alsa() loads the library and
 * fills a table of its functions, and callers get that table, or null where it can't be had.
 */
#ifdef VELA_HAVE_ALSA
#include "Alsa.h"

#include <dlfcn.h>

#include <optional>
#include <type_traits>

namespace {

void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

std::optional<AlsaCalls> LoadAlsa()
{
    void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return std::nullopt;
    AlsaCalls calls{};
    bool complete = true;
    // The cast takes its type from the target passed in; one missing symbol leaves complete false
    // for good.
    auto find = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(library, name));
        complete = complete && call != nullptr;
    };
    find(calls.open, "snd_pcm_open");
    find(calls.setParams, "snd_pcm_set_params");
    find(calls.writei, "snd_pcm_writei");
    find(calls.wait, "snd_pcm_wait");
    find(calls.recover, "snd_pcm_recover");
    find(calls.drop, "snd_pcm_drop");
    find(calls.drain, "snd_pcm_drain");
    find(calls.close, "snd_pcm_close");
    decltype(&snd_lib_error_set_handler) silence = nullptr;
    find(silence, "snd_lib_error_set_handler");
    // All or nothing, so no caller meets a null entry. On success the library stays open, because
    // the table points into it.
    if (!complete) {
        ::dlclose(library);
        return std::nullopt;
    }
    // ALSA's default handler prints to standard error.
    silence(SilentAlsaErrors);
    return calls;
}

}  // namespace

const AlsaCalls* Alsa()
{
    // Initialised once, even when threads race; a failed load is kept too and not retried.
    static const std::optional<AlsaCalls> calls = LoadAlsa();
    return calls ? &*calls : nullptr;
}
#endif

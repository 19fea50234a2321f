#pragma once
// The sound library's calls the players make, looked up in it when the first sound is played: a
// program that plays none yet has not loaded it, nor run its start-up code, at its own start.

#include <alsa/asoundlib.h>

struct AlsaCalls {
    decltype(&snd_pcm_open) open;
    decltype(&snd_pcm_set_params) setParams;
    decltype(&snd_pcm_writei) writei;
    decltype(&snd_pcm_wait) wait;
    decltype(&snd_pcm_recover) recover;
    decltype(&snd_pcm_drop) drop;
    decltype(&snd_pcm_drain) drain;
    decltype(&snd_pcm_close) close;
};

// Loaded once and kept to the end, its error messages silenced: a missing device is reported by
// the player, once. Null when the library or one of its calls is missing: no device opens then,
// as on a machine without sound.
const AlsaCalls* Alsa();

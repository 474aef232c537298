#pragma once

#include <QString>

// Whether anything on this computer can play the alert's sound: a sound server of the session
// (PipeWire or PulseAudio), or an ALSA playback device. Without one the sound switch says so
// rather than promising a sound nobody will hear.
namespace SoundOutput {

// Looks in the session's runtime folder and the ALSA device folder given.
[[nodiscard]] bool available(const QString& runtimeFolder, const QString& alsaDevices);
// The same for this session: $XDG_RUNTIME_DIR (a PULSE_SERVER counts as a server) and /dev/snd.
[[nodiscard]] bool available();

} // namespace SoundOutput

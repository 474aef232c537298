/*
 * Judges sound support by looking for sockets and device nodes without opening them: a session
 * sound server first, then ALSA.
 */
#include "app/platform/sound_output.h"

#include <QDir>
#include <QFileInfo>

namespace SoundOutput {

bool available(const QString& runtimeFolder, const QString& alsaDevices) {
    // An empty path would make QDir look in the current directory.
    if (!runtimeFolder.isEmpty()) {
        const QDir runtime(runtimeFolder);
        for (const QString& socket :
             {QStringLiteral("pipewire-0"), QStringLiteral("pulse/native")}) {
            if (QFileInfo::exists(runtime.filePath(socket)))
                return true;
        }
    }
    // ALSA names its playback devices pcmC<card>D<device>p.
    return !QDir(alsaDevices)
                .entryList({QStringLiteral("pcmC*D*p")}, QDir::Files | QDir::System)
                .isEmpty();
}

bool available() {
    // This variable can name a server on another machine, which leaves no trace in the local
    // folders.
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    return available(qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/dev/snd"));
}

} // namespace SoundOutput

/*
 * Checks SoundOutput::available against temporary folders in place of the runtime and sound device
 * folders, with empty files for the socket and the device nodes. The steps build on each other,
 * since what is touched in `snd` stays there.
 */
#include "app/platform/sound_output.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A sound server's socket or an ALSA playback device can play; a capture device alone cannot.
TEST(SoundOutput, FindsAServerOrAPlaybackDevice) {
    QTemporaryDir runtime;
    QTemporaryDir snd;
    const auto touch = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    touch(snd.filePath(QStringLiteral("pcmC0D0c")));
    touch(snd.filePath(QStringLiteral("controlC0")));
    EXPECT_FALSE(SoundOutput::available(runtime.path(), snd.path()));
    EXPECT_FALSE(SoundOutput::available(QString(), snd.path()));

    touch(runtime.filePath(QStringLiteral("pulse/native")));
    EXPECT_TRUE(SoundOutput::available(runtime.path(), snd.path()));

    // A runtime folder without pulse/native, so only the new pcmC0D0p can turn the answer true.
    QTemporaryDir other;
    touch(snd.filePath(QStringLiteral("pcmC0D0p")));
    EXPECT_TRUE(SoundOutput::available(other.path(), snd.path()));
}

} // namespace

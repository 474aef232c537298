#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// Points HOME at a folder of the test's own for the object's lifetime, so that what is looked for
// under the user's home (Fantastical's default folder) is found or missed as the test arranges.
class ScopedHome {
public:
    explicit ScopedHome(const QString& home) : m_saved(qgetenv("HOME")) {
        qputenv("HOME", QFile::encodeName(home));
    }
    ~ScopedHome() { qputenv("HOME", m_saved); }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    QByteArray m_saved;
};

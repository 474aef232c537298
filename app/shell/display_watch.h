#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTimer>
#include <QVariantMap>

// Watches, while the program runs without a display, for one it can move to: the display its own
// environment names (an X server or compositor that starts later), the display variables imported
// later into the user's service manager (`systemctl --user import-environment`), and a display a
// later launch offers. Each candidate is tried by a short-lived copy of the program started with
// the candidate's environment, so a display that refuses the connection costs that copy, never
// this one. Emits `found` once, with the whole environment to run in.
class DisplayWatch : public QObject {
    Q_OBJECT

public:
    // `start` is the environment the program started with; candidates change only its display
    // variables.
    explicit DisplayWatch(QProcessEnvironment start, QObject* parent = nullptr);
    ~DisplayWatch() override;

    // The display variables this program moves with: those that say where the display is and how
    // to reach it, nothing else of the offering process's environment.
    [[nodiscard]] static QStringList displayVariables();
    // The display variables of `environment` that are set.
    [[nodiscard]] static QVariantMap displayOf(const QProcessEnvironment& environment);

    // A display offered by a later launch; tried at once.
    void offer(const QVariantMap& display);

Q_SIGNALS:
    void found(const QProcessEnvironment& environment);

private:
    struct Candidate {
        QVariantMap display;
        int failures = 0;
        QElapsedTimer sinceTried;
    };

    void look();
    void readManagerEnvironment();
    void consider(const QVariantMap& display);
    [[nodiscard]] QProcessEnvironment environmentWith(const QVariantMap& display) const;
    [[nodiscard]] static bool plausible(const QProcessEnvironment& environment);
    void tryNext();

    QProcessEnvironment m_start;
    QTimer m_timer;
    // Keyed by the display variables' values, so that a display is tried as one however it came.
    QHash<QString, Candidate> m_candidates;
    QProcess m_probe;
    QString m_probing;
    bool m_done = false;
};

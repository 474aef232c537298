#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The takeover view's texts and measures, all functions of the whole seconds until the start.
namespace TakeoverText {

// The start minus now, rounded up to whole seconds (0.2 s away counts as 1); saturates instead
// of overflowing on absurd times.
[[nodiscard]] qint64 secondsUntil(double start, double now);
// "1:15", "45" or "Now".
[[nodiscard]] QString clock(qint64 seconds);
// "minutes", "seconds", "second", "just started" or "started 2 min ago".
[[nodiscard]] QString caption(qint64 seconds);
[[nodiscard]] QString headline(qint64 seconds);
// What a screen reader says for the dial.
[[nodiscard]] QString dialLabel(qint64 seconds);
// The share of the last minute still to go: 1 at a minute or more, 0 once started.
[[nodiscard]] double progress(qint64 seconds);
// The dial's side for a view of `height`: 28 % of it, within 150 and 320.
[[nodiscard]] double dialSize(double height);
// The largest size from `size` down to `minimumScale` × `size` at which `text` wraps within
// `width` in at most `maxLines` lines; the smallest when none does (the text is then truncated).
[[nodiscard]] double fittedSize(const QString& text, QFont font, double width, double size,
                                double minimumScale, int maxLines);

} // namespace TakeoverText

// The same functions for QML.
class TakeoverTextFormatter : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TakeoverText)
    QML_SINGLETON

public:
    static TakeoverTextFormatter* create(QQmlEngine*, QJSEngine*) {
        return new TakeoverTextFormatter;
    }

    // Seconds travel as doubles: QML integers are 32 bits wide.
    Q_INVOKABLE double secondsUntil(double start, double now) const;
    Q_INVOKABLE QString clock(double seconds) const;
    Q_INVOKABLE QString caption(double seconds) const;
    Q_INVOKABLE QString headline(double seconds) const;
    Q_INVOKABLE QString dialLabel(double seconds) const;
    Q_INVOKABLE double progress(double seconds) const;
    Q_INVOKABLE double dialSize(double height) const;
    Q_INVOKABLE double fittedSize(const QString& text, const QString& family, int weight,
                                  double width, double size, double minimumScale,
                                  int maxLines) const;
};

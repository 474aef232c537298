#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The fonts of every window. Sizes are logical pixels. The four named fonts have fixed sizes; the
// text styles (body, callout, caption, title 3) are sizes for the sans family.
class Typeface : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString sans READ sans CONSTANT)
    Q_PROPERTY(QString sansDisplay READ sansDisplay CONSTANT)
    Q_PROPERTY(QString serif READ serif CONSTANT)
    Q_PROPERTY(QFont display READ display CONSTANT)
    Q_PROPERTY(QFont hero READ hero CONSTANT)
    Q_PROPERTY(QFont heading READ heading CONSTANT)
    Q_PROPERTY(QFont eyebrow READ eyebrow CONSTANT)
    Q_PROPERTY(QFont body READ body CONSTANT)
    Q_PROPERTY(int bodySize MEMBER bodySize CONSTANT)
    Q_PROPERTY(int calloutSize MEMBER calloutSize CONSTANT)
    Q_PROPERTY(int captionSize MEMBER captionSize CONSTANT)
    Q_PROPERTY(int title3Size MEMBER title3Size CONSTANT)

public:
    static constexpr int bodySize = 14;
    static constexpr int calloutSize = 13;
    static constexpr int captionSize = 12;
    static constexpr int title3Size = 20;

    static Typeface* create(QQmlEngine*, QJSEngine*) { return new Typeface; }

    // Inter is the interface face; its display cut has tighter spacing for large figures.
    static QString sans() { return QStringLiteral("Inter"); }
    static QString sansDisplay() { return QStringLiteral("Inter Display"); }
    static QString serif() { return QStringLiteral("Noto Serif Display"); }

    static QFont font(int pixelSize, QFont::Weight weight, const QString& family = sans());
    static QFont display() { return font(30, QFont::DemiBold); }
    static QFont hero() { return font(27, QFont::DemiBold); }
    static QFont heading() { return font(18, QFont::DemiBold); }
    static QFont eyebrow() { return font(11, QFont::Bold); }
    static QFont body() { return font(bodySize, QFont::Normal); }
};

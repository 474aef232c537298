#pragma once

#include "app/ui/tone.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

// A colour with one value for the light appearance and one for the dark, resolved at draw time.
struct AdaptiveColor {
    QRgb light;
    QRgb dark;

    [[nodiscard]] QColor resolve(bool dark) const;
};

// Both values as 24-bit RGB numbers, red in the high byte.
[[nodiscard]] constexpr AdaptiveColor adaptive(QRgb light, QRgb dark) {
    return {0xff000000u | light, 0xff000000u | dark};
}

// The colours of every window. Eight follow the light or dark appearance and change while a
// window is open; the alert's three do not.
class Palette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY appearanceChanged)
    Q_PROPERTY(QColor canvas READ canvas NOTIFY appearanceChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkSecondary READ inkSecondary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor hairline READ hairline NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY appearanceChanged)
    Q_PROPERTY(QColor good READ good NOTIFY appearanceChanged)
    Q_PROPERTY(QColor caution READ caution NOTIFY appearanceChanged)
    // The colours of the tones, indexed by Tone.Kind, for bindings that follow the appearance.
    Q_PROPERTY(QList<QColor> tones READ tones NOTIFY appearanceChanged)
    // The accent of the dark appearance, for views that are dark whatever the desktop's (the
    // alert).
    Q_PROPERTY(QColor accentDark READ accentDark CONSTANT)
    Q_PROPERTY(QColor night READ night CONSTANT)
    Q_PROPERTY(QColor ember READ ember CONSTANT)
    Q_PROPERTY(QColor paper READ paper CONSTANT)

public:
    static constexpr AdaptiveColor canvasColor = adaptive(0xF5F1E9, 0x171512);
    static constexpr AdaptiveColor surfaceColor = adaptive(0xFFFDF8, 0x211E1A);
    static constexpr AdaptiveColor inkColor = adaptive(0x1E1A15, 0xF2ECE2);
    static constexpr AdaptiveColor inkSecondaryColor = adaptive(0x675E53, 0xA99F92);
    static constexpr AdaptiveColor hairlineColor = adaptive(0xE2DACC, 0x35302A);
    static constexpr AdaptiveColor accentColor = adaptive(0xB4542D, 0xCF6A3F);
    static constexpr AdaptiveColor goodColor = adaptive(0x3B7752, 0x82C295);
    static constexpr AdaptiveColor cautionColor = adaptive(0x9E620C, 0xE6AA4E);
    static constexpr QRgb nightColor = 0xff12100D;
    static constexpr QRgb emberColor = 0xffE8895A;
    static constexpr QRgb paperColor = 0xffF6F0E6;

    // The one instance, shared by C++ and every QML engine.
    static Palette& instance();
    static Palette* create(QQmlEngine*, QJSEngine*);

    bool dark() const;
    QColor canvas() const { return canvasColor.resolve(dark()); }
    QColor surface() const { return surfaceColor.resolve(dark()); }
    QColor ink() const { return inkColor.resolve(dark()); }
    QColor inkSecondary() const { return inkSecondaryColor.resolve(dark()); }
    QColor hairline() const { return hairlineColor.resolve(dark()); }
    QColor accent() const { return accentColor.resolve(dark()); }
    QColor good() const { return goodColor.resolve(dark()); }
    QColor caution() const { return cautionColor.resolve(dark()); }
    static QColor accentDark() { return accentColor.resolve(true); }
    static QColor night() { return QColor::fromRgb(nightColor); }
    static QColor ember() { return QColor::fromRgb(emberColor); }
    static QColor paper() { return QColor::fromRgb(paperColor); }

    // The colour that stands for `tone`.
    Q_INVOKABLE QColor tone(Tone::Kind tone) const;
    QList<QColor> tones() const;

    // Pins the appearance (for off-screen renders of either look); nothing follows the desktop.
    void setAppearanceOverride(std::optional<bool> dark);
    std::optional<bool> appearanceOverride() const { return m_override; }

Q_SIGNALS:
    void appearanceChanged();

private:
    Palette();

    std::optional<bool> m_override;
    bool m_lastDark = false;
    void recheck();
};

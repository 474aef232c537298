/*
 * Serves the shared colours, resolving each on request from the override or, without one, the
 * desktop's appearance. Colours are not cached; only the last appearance is, so that recheck can
 * tell a real switch from a repeated signal.
 */
#include "app/ui/palette.h"

#include "app/ui/desktop_appearance.h"

#include <QQmlEngine>

QColor AdaptiveColor::resolve(bool isDark) const {
    return QColor::fromRgb(isDark ? dark : light);
}

Palette& Palette::instance() {
    static Palette* palette = new Palette;
    return *palette;
}

Palette* Palette::create(QQmlEngine*, QJSEngine*) {
    Palette* palette = &instance();
    // Shared by every engine and by C++: no engine may delete it.
    QQmlEngine::setObjectOwnership(palette, QQmlEngine::CppOwnership);
    return palette;
}

Palette::Palette() {
    // Recorded before connecting, so the first recheck compares with the real appearance and not
    // with the default false.
    m_lastDark = dark();
    connect(&DesktopAppearance::instance(), &DesktopAppearance::changed, this, &Palette::recheck);
}

bool Palette::dark() const {
    return m_override ? *m_override : DesktopAppearance::instance().prefersDark();
}

QColor Palette::tone(Tone::Kind tone) const {
    switch (tone) {
    case Tone::Good:
        return good();
    case Tone::Caution:
        return caution();
    case Tone::Accent:
        return accent();
    case Tone::Neutral:
        break;
    }
    return inkSecondary();
}

QList<QColor> Palette::tones() const {
    // The order must match the values of Tone::Kind, because bindings index this list by them.
    return {tone(Tone::Good), tone(Tone::Caution), tone(Tone::Accent), tone(Tone::Neutral)};
}

void Palette::setAppearanceOverride(std::optional<bool> isDark) {
    m_override = isDark;
    recheck();
}

void Palette::recheck() {
    const bool now = dark();
    // Pinning dark while already dark therefore disturbs no binding.
    if (now == m_lastDark)
        return;
    m_lastDark = now;
    Q_EMIT appearanceChanged();
}

#pragma once

#include <QDBusVariant>
#include <QObject>

#include <optional>

// What the desktop asks of the application's looks: light or dark, and whether to keep still.
// The desktop portal's settings win where a portal answers (they follow the user's choice live on
// GNOME and KDE); otherwise the application palette's window colour decides light or dark.
class DesktopAppearance : public QObject {
    Q_OBJECT

public:
    static DesktopAppearance& instance();

    [[nodiscard]] bool prefersDark() const;
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    DesktopAppearance();
    void watchPortal();
    void readPortal(const QString& group, const QString& key);
    void applyPortalValue(const QString& group, const QString& key, const QVariant& value);

    std::optional<bool> m_portalDark;
    bool m_reduceMotion = false;
};

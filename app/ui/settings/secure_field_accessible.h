#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Gives the settings screen's secure fields (passwords, keys) a place in the accessibility tree:
// an editable text that says what it is for and that it is a password field, and never what it
// holds. Qt Quick's own interface for a text field hands its raw text to assistive tools even in
// password mode, so these fields get this one instead.
class SecureFieldAccessibility : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Gives `field`, a text input whose "secure" property is true, this interface in place of
    // the one Qt Quick made for it while it was being built. A secure field calls it as it
    // completes.
    Q_INVOKABLE static void adopt(QQuickItem* field);
};

#pragma once

#include <QObject>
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

    // Installs the interface for every item with a true "secure" property that is a text input;
    // once per process, whoever asks.
    Q_INVOKABLE static void install();
};

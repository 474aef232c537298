import Hourward.Ui
import Hourward.Settings
import QtQuick
import QtQuick.Templates as T

// A one-line field with a rounded border. A secure field shows only bullets and offers no copy.
// Qt Quick's accessible text field hands its raw text to assistive tools even in password mode
// (Qt 6.4), so a secure field is given an interface of its own (SecureFieldAccessibility) that
// names it, says it holds a password and never exposes its content.
T.TextField {
    id: field

    property bool secure: false
    // What assistive tools call the field; its placeholder unless the card names it otherwise.
    property string accessibleName: placeholderText

    implicitWidth: 340
    implicitHeight: 34
    leftPadding: 10
    rightPadding: 10
    verticalAlignment: TextInput.AlignVCenter
    font.family: Typeface.sans
    font.pixelSize: Typeface.bodySize
    color: Palette.ink
    placeholderTextColor: Palette.inkSecondary
    selectionColor: Palette.accent
    selectedTextColor: "white"
    echoMode: secure ? TextInput.Password : TextInput.Normal
    passwordCharacter: "\u2022"
    passwordMaskDelay: 0
    inputMethodHints: secure ? (Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                                | Qt.ImhNoAutoUppercase)
                             : (Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase)
    Accessible.role: Accessible.EditableText
    Accessible.name: accessibleName
    Accessible.passwordEdit: secure

    Component.onCompleted: {
        if (secure)
            SecureFieldAccessibility.adopt(field);
    }

    Text {
        x: field.leftPadding
        y: field.topPadding
        width: field.availableWidth
        height: field.availableHeight
        visible: field.length === 0 && field.preeditText.length === 0
        text: field.placeholderText
        font: field.font
        color: field.placeholderTextColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.ignored: true
    }

    background: Rectangle {
        radius: 7
        color: Palette.canvas
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Palette.accent : Palette.hairline
    }
}

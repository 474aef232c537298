#pragma once

#include <QString>

#include <optional>

// Asks the user for one folder in a modal panel. Behind an interface so tests answer in its place.
class FolderChooser {
public:
    struct Request {
        QString title;
        QString message;
        QString confirmText;
        QString startDirectory;
        // The desktop's own chooser (through the portal where one runs), which shows no message;
        // otherwise Qt's, which can.
        bool desktopDialog = false;
    };

    virtual ~FolderChooser() = default;

    // The chosen folder's absolute path; absent when the user cancelled.
    [[nodiscard]] virtual std::optional<QString> chooseFolder(const Request& request) = 0;
};

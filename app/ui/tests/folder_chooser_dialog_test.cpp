#include "app/ui/folder_chooser_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class FolderChooserDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "folder_chooser_dialog_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            s_app = std::make_unique<QApplication>(argc, argv);
    }

    // Gone before static destruction, which would run after the objects it still needs.
    static void TearDownTestSuite() { s_app.reset(); }

    // Answers the modal dialog once it is up, like a user would. Gives up (cancelling every open
    // dialog) after a few seconds so a dialog that never shows cannot hang the test.
    static void answerDialog(std::function<void(QFileDialog&)> answer, int attemptsLeft = 100) {
        QTimer::singleShot(50, [answer = std::move(answer), attemptsLeft] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                answer(*dialog);
            } else if (attemptsLeft > 0) {
                answerDialog(answer, attemptsLeft - 1);
            } else {
                ADD_FAILURE() << "the folder dialog never showed";
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* open = qobject_cast<QDialog*>(widget))
                        open->reject();
            }
        });
    }

    FolderChooser::Request request() const {
        return {QStringLiteral("Connect Fantastical"), QStringLiteral("Choose the folder."),
                QStringLiteral("Connect folder"), m_dir.path()};
    }

    static inline std::unique_ptr<QApplication> s_app;
    QTemporaryDir m_dir;
};

TEST_F(FolderChooserDialogTest, ShowsTheRequestAndGivesTheChosenFolder) {
    const QString chosen = m_dir.filePath(QStringLiteral("Database"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    QString title, confirm, message, start;
    bool foldersOnly = false;
    answerDialog([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        confirm = dialog.labelText(QFileDialog::Accept);
        if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("folderChooserMessage")))
            message = label->text();
        start = dialog.directory().absolutePath();
        foldersOnly = dialog.fileMode() == QFileDialog::Directory &&
                      dialog.testOption(QFileDialog::ShowDirsOnly);
        // Opening the folder, with nothing selected in it, is how a person chooses it; a
        // selection made in the start folder can be reset by that folder's background listing.
        dialog.setDirectory(chosen);
        static_cast<QDialog&>(dialog).accept();
    });

    const std::optional<QString> result = FolderChooserDialog().chooseFolder(request());

    EXPECT_EQ(result, chosen);
    EXPECT_EQ(title, QStringLiteral("Connect Fantastical"));
    EXPECT_EQ(confirm, QStringLiteral("Connect folder"));
    EXPECT_EQ(message, QStringLiteral("Choose the folder."));
    EXPECT_EQ(start, m_dir.path());
    EXPECT_TRUE(foldersOnly);
}

TEST_F(FolderChooserDialogTest, CancellingGivesNothing) {
    answerDialog([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(FolderChooserDialog().chooseFolder(request()), std::nullopt);
}

} // namespace

#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <optional>

#include <ostream>

class Settings;

// Texts in failure messages of the tests read as text.
void PrintTo(const QString& text, std::ostream* out);

// How one run of the hourward program ended.
struct ProgramRun {
    // False when it had to be killed at the time limit.
    bool finished = false;
    int status = -1;
    QByteArray output;
    QByteArray errors;

    [[nodiscard]] QString outputText() const { return QString::fromUtf8(output); }
    // Standard output split into lines (the final newline ends the last line).
    [[nodiscard]] QStringList lines() const;
};

// A private home for the hourward program: its own HOME, configuration, data and runtime folders,
// a folder first on PATH for a stand-in systemctl, a fixed locale and zone, and no session bus
// (so no keyring) unless the caller shares its own.
class ShellSandbox {
public:
    enum class Bus { none, shared };

    explicit ShellSandbox(Bus bus = Bus::none);

    [[nodiscard]] QString root() const { return m_dir.path(); }
    [[nodiscard]] QString home() const { return root() + QStringLiteral("/home"); }
    [[nodiscard]] QString config() const { return root() + QStringLiteral("/config"); }
    [[nodiscard]] QString data() const { return root() + QStringLiteral("/data"); }
    // First on the program's PATH.
    [[nodiscard]] QString bin() const { return root() + QStringLiteral("/bin"); }
    [[nodiscard]] const QProcessEnvironment& environment() const { return m_environment; }

    // The program's own settings, changed and written back before this returns.
    void configure(const std::function<void(Settings&)>& change) const;

    void setVariable(const QString& name, const QString& value);

    // Writes `bytes` to `path` (made absolute against the root), creating its folders.
    void writeFile(const QString& path, const QByteArray& bytes) const;

    // A stand-in systemctl in bin(): it logs its arguments, complains on standard error, and
    // answers "show" with `shown` (where "@PPID@" becomes its caller's process id) and
    // `showStatus`, and "start" with `startStatus`.
    void installSystemctl(const QByteArray& shown, int showStatus = 0, int startStatus = 0) const;
    // The stand-in's calls so far, one argument list joined by spaces per call.
    [[nodiscard]] QStringList systemctlCalls() const;
    // What the stand-in writes to its standard error.
    [[nodiscard]] static QByteArray systemctlComplaint();

    // Places the systemd user unit where Hourward looks for it.
    void installUnit() const;
    [[nodiscard]] QString unitPath() const;
    [[nodiscard]] QString autostartEntryPath() const;

    // Runs the program with `arguments`. `input` is written to its standard input, which is then
    // closed; without it standard input stays open and silent, so a program that reads it waits
    // until the time limit.
    [[nodiscard]] ProgramRun run(const QStringList& arguments,
                                 std::optional<QByteArray> input = QByteArray(),
                                 std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

    // Runs the program off screen until the tray application has started — its line about the
    // missing session bus is on standard error — then stops it with SIGTERM. `finished` and
    // `status` tell how it stopped; `errors` holds that line when it started.
    [[nodiscard]] ProgramRun startApplication(const QStringList& arguments) const;

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
};

// The built hourward program.
[[nodiscard]] QString hourwardProgram();

// Sets an environment variable of this process for the guard's lifetime.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_previous;
};

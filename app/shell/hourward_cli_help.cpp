/*
 * Answers the two informational modes with fixed text and exit status 0. The help is one constant
 * written whole to the stream, while the version is a single line put together when the program is
 * built. Neither reads settings, calendars or the keyring, so both work whatever state those are
 * in.
 */
#include "app/shell/hourward_cli_modes.h"

namespace HourwardCLI::Modes {

namespace {

// Kept by hand: a new mode or start flag shows up here only when its line is added. Descriptions
// begin after 28 characters; "--remove-calendar-url NAME" fills those 28 by itself, so its
// description begins two further on. The "five minutes" of the test meeting repeats the 300
// seconds of kTestLeadTime, and the two must change together.
const QString kUsage = QStringLiteral(
    "Usage: hourward [--background | --preview | --preview-overlay]\n"
    "       hourward MODE [ARGUMENT]\n"
    "\n"
    "Hourward watches your calendars from the system tray and covers every screen one\n"
    "minute before a meeting that matters, then rings your phone if you are not there.\n"
    "\n"
    "Start flags:\n"
    "  --background              start in the system tray without opening the window\n"
    "  --preview                 start with sample data; nothing is read, saved or sent\n"
    "  --preview-overlay         open the window and show a sample screen alert\n"
    "\n"
    "Modes:\n"
    "  --render-preview FOLDER   write pictures of every screen, with sample data, into FOLDER\n"
    "  --set-secret NAME         store standard input in your keyring as NAME\n"
    "                            (pushover-user, pushover-token or server-token)\n"
    "  --verify-connections      read the calendars, then check your server and Pushover\n"
    "  --sync-now                upload the alert schedule to your server, then check it\n"
    "  --disable-login-service   remove a duplicate start-at-login entry\n"
    "  --enable-login            start Hourward when you log in\n"
    "  --calendar-status         check calendar access, count upcoming events and\n"
    "                            list the calendars added by address\n"
    "  --add-calendar-url NAME   add a calendar by its private address, read from\n"
    "                            standard input (so it stays out of the process\n"
    "                            list and your shell history), after reading it once\n"
    "  --remove-calendar-url NAME  remove the calendar added by address as NAME\n"
    "  --create-test-meeting     add a test meeting five minutes from now\n"
    "  --help                    show this help and exit\n"
    "  --version                 show the version and exit\n"
    "\n"
    "Where the private iCalendar address of a calendar is:\n"
    "  Google Calendar           Settings, the calendar, \"Secret address in iCal format\"\n"
    "  Outlook, Microsoft 365    Settings, Calendar, Shared calendars, \"Publish a\n"
    "                            calendar\", the ICS link\n"
    "  Nextcloud                 the calendar's menu, \"Copy private link\", add ?export\n"
    "  Fastmail                  Settings, Calendars, Share, \"Share with a link\"\n"
    "  iCloud                    the calendar's sharing, \"Public Calendar\", the link\n"
    "For example: hourward --add-calendar-url Work < address.txt\n"
    "\n"
    "More in `man hourward` and the guides in /usr/share/doc/hourward.\n");

} // namespace

// The text already ends in a line break, so it goes out directly, as printLine writes a line of
// its own. The flush pushes it out at once instead of leaving it in the stream's buffer.
int printHelp(QTextStream& output) {
    output << kUsage;
    output.flush();
    return 0;
}

int printVersion(QTextStream& output) {
    // The version is joined to the text as adjacent string literals, so HOURWARD_VERSION must be
    // defined with its quotes: "1.2" gives "Hourward 1.2", while a bare 1.2 would not compile.
    printLine(output, QStringLiteral("Hourward " HOURWARD_VERSION));
    return 0;
}

} // namespace HourwardCLI::Modes

"""Writes the run's meetings as iCalendar files in a vdir folder, the way a sync tool would: new
files, edits in place, replacements by rename (one of them keeping the old modification time), and
deletions."""

import hashlib
import os
import time
from datetime import datetime, timezone


def stamp(seconds):
    return datetime.fromtimestamp(seconds, timezone.utc).strftime("%Y%m%dT%H%M%SZ")


def meeting_id(uid, start):
    """The program's identity of an occurrence: its UID and whole start second."""
    return hashlib.sha256(f"{uid}|{int(start)}".encode()).hexdigest()


def event_text(uid, title, start, minutes=30):
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Hourward soak//EN", "BEGIN:VEVENT",
             f"UID:{uid}", f"DTSTAMP:{stamp(time.time())}", f"DTSTART:{stamp(start)}",
             f"DTEND:{stamp(start + minutes * 60)}", f"SUMMARY:{title}",
             f"LOCATION:https://zoom.us/j/{int(hashlib.md5(uid.encode()).hexdigest(), 16) % 10**10}",
             "END:VEVENT", "END:VCALENDAR", ""]
    return "\r\n".join(lines)


class CalendarFolder:
    def __init__(self, folder):
        self.folder = folder
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "displayname").write_text("Soak\n")
        self.changes = {"added": 0, "edited": 0, "replaced": 0, "replaced keeping mtime": 0,
                        "deleted": 0}

    def path(self, uid):
        return self.folder / f"{uid}.ics"

    def add(self, uid, title, start):
        self.path(uid).write_text(event_text(uid, title, start))
        self.changes["added"] += 1

    def edit(self, uid, title, start):
        """Rewrites the file in place: same inode, new content and time."""
        with open(self.path(uid), "r+") as file:
            file.seek(0)
            file.write(event_text(uid, title, start))
            file.truncate()
        self.changes["edited"] += 1

    def replace(self, uid, title, start, keep_mtime=False):
        """Writes a new file beside the old one and renames it over, as vdirsyncer does; with
        keep_mtime the new file carries the old modification time, so only the file's identity
        tells the change."""
        target = self.path(uid)
        before = target.stat()
        temporary = self.folder / f".{uid}.tmp"
        temporary.write_text(event_text(uid, title, start))
        if keep_mtime:
            os.utime(temporary, ns=(before.st_atime_ns, before.st_mtime_ns))
        os.replace(temporary, target)
        self.changes["replaced keeping mtime" if keep_mtime else "replaced"] += 1

    def delete(self, uid):
        self.path(uid).unlink()
        self.changes["deleted"] += 1

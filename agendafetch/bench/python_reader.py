#!/usr/bin/python3
"""The cache reader as one would write it in Python, for comparing agendafetch's cold run with.

Same command line and streams as agendafetch: the database path as the one argument, the excluded
calendar ids as a JSON array on standard input, the snapshot JSON (ASCII) on standard output. It
does the work the program does on the benchmark's caches, with the libraries a Python developer
reaches for: sqlite3 (read-only URI, query_only) and the same two queries; plistlib for the keyed
archives, whose references it resolves the same way (depth limit, "$class" left out); icalendar to
parse the raw iCalendar data and recurring_ical_events to expand the series over the same window;
hashlib for the meeting ids; a regular expression and urllib for the meeting links; one stable
sort by start and json for the output. Single-threaded, as such a script is.

What it leaves out is what the benchmark's caches never exercise: LZFSE blocks other than stored
ones (the generated caches store every compressed item in stored blocks, which it unwraps), the
program's defences against hostile input (nesting and size limits, the recurrence cost estimate),
and the failure words. None of that would make it faster.

Needs Debian's python3-icalendar and python3-recurring-ical-events.
"""

import datetime
import hashlib
import json
import math
import os
import plistlib
import re
import sqlite3
import sys
import time
import urllib.parse

import icalendar
import pytz
import recurring_ical_events

APPLE_EPOCH = 978307200
BACK = 120
AHEAD = 1209600
DEPTH_LIMIT = 24
TITLE_LIMIT = 1000
LINK_LIMIT = 2000
FLOATING_ZONE = pytz.timezone("Asia/Jerusalem")
ALLOWED_HOSTS = ("zoom.us", "meet.google.com", "teams.microsoft.com", "teams.live.com",
                 "webex.com", "whereby.com", "meet.jit.si")
CANDIDATE = re.compile(r"https://[^\s<>\"']+")

CALENDARS_QUERY = "SELECT data FROM database2 WHERE collection = 'calendars'"
ITEMS_QUERY = """
SELECT item.data,
  (SELECT raw.data FROM database2 AS raw
    WHERE raw.collection = 'dataC' || substr(item.collection, 2) AND raw.key = item.key LIMIT 1),
  calendarItems.recurring, calendarItems.calendarIdentifier
FROM secondaryIndex_index_calendarItems AS calendarItems
JOIN database2 AS item ON item.rowid = calendarItems.rowid
WHERE calendarItems.hidden = 0 AND calendarItems.isAllDayOrFloating = 0
  AND (calendarItems.startDate BETWEEN ? AND ?
    OR (calendarItems.recurring = 1
      AND (calendarItems.recurrenceEndDate IS NULL OR calendarItems.recurrenceEndDate >= ?)))
"""


class RowError(Exception):
    """The row counts as skipped."""


def archive(data):
    plist = plistlib.loads(data)
    objects = plist["$objects"]
    root = plist["$top"]["root"]

    def resolve(value, depth):
        if depth > DEPTH_LIMIT:
            raise RowError()
        if isinstance(value, plistlib.UID):
            if value.data == 0:
                return None
            return resolve(objects[value.data], depth + 1)
        if isinstance(value, list):
            return [resolve(element, depth + 1) for element in value]
        if isinstance(value, dict):
            return {key: resolve(element, depth + 1)
                    for key, element in value.items() if key != "$class"}
        return value

    return resolve(root, 0)


def decompress(raw):
    if raw.startswith(b"BEGIN:VCALENDAR"):
        return raw
    # LZFSE stored blocks: "bvx-", the length, the bytes as they are; "bvx$" ends the stream.
    text = bytearray()
    position = 0
    while raw[position:position + 4] == b"bvx-":
        length = int.from_bytes(raw[position + 4:position + 8], "little")
        text += raw[position + 8:position + 8 + length]
        position += 8 + length
    if raw[position:position + 4] != b"bvx$" or not text:
        raise RowError()
    return bytes(text)


def identity(uid, start):
    return hashlib.sha256(f"{uid}|{math.trunc(start)}".encode()).hexdigest()


def allowed_host(host):
    return any(host == name or host.endswith("." + name) for name in ALLOWED_HOSTS)


def meeting_link(text):
    for match in CANDIDATE.finditer(text):
        candidate = match.group(0).rstrip(".,);]")
        if not candidate or len(candidate) > LINK_LIMIT:
            continue
        parts = urllib.parse.urlsplit(candidate)
        if parts.hostname and parts.username is None and parts.password is None \
                and allowed_host(parts.hostname.lower()):
            return candidate
    return None


def calendar_name(calendar):
    title = calendar.get("title")
    if title is None or title == "":
        return "Fantastical"
    if not isinstance(title, str):
        raise RowError()
    return title


def make_meeting(uid, title, start, end, link_text, calendar):
    name = calendar_name(calendar)
    title = title[:TITLE_LIMIT]
    if end <= start or len(name) > TITLE_LIMIT:
        raise RowError()
    return {"id": identity(uid, start), "title": title, "start": float(start), "end": float(end),
            "calendar": name, "joinURL": meeting_link(link_text), "source": "fantastical",
            "cancelled": False, "allDay": False}


def event_date(date):
    if not isinstance(date, dict) or not isinstance(date.get("NS.time"), (int, float)):
        raise RowError()
    return date["NS.time"] + APPLE_EPOCH


def utc_seconds(value, zone=FLOATING_ZONE):
    """A time without a zone is wall-clock time in `zone`."""
    if value.tzinfo is None:
        value = zone.localize(value) if hasattr(zone, "localize") else value.replace(tzinfo=zone)
    return value.timestamp()


def text_of(event, name):
    value = event.get(name)
    return "" if value is None else str(value)


def expand(raw, calendar, now):
    calendar_text = decompress(raw)
    document = icalendar.Calendar.from_ical(calendar_text)
    owner = calendar.get("owner")
    owner = "mailto:" + owner.lower() if isinstance(owner, str) and owner else ""
    window_start = datetime.datetime.fromtimestamp(now - BACK, datetime.timezone.utc)
    window_end = datetime.datetime.fromtimestamp(now + AHEAD, datetime.timezone.utc)
    for event in recurring_ical_events.of(document).between(window_start, window_end):
        if str(event.get("STATUS", "")).upper() == "CANCELLED":
            continue
        start_value = event["DTSTART"].dt
        if not isinstance(start_value, datetime.datetime):
            continue
        start = utc_seconds(start_value)
        # The expansion gives every occurrence a DTEND, from DURATION where the event has one.
        end = utc_seconds(event["DTEND"].dt, start_value.tzinfo or FLOATING_ZONE)
        if owner:
            attendees = event.get("ATTENDEE", [])
            if not isinstance(attendees, list):
                attendees = [attendees]
            if any(str(person).lower() == owner
                   and str(person.params.get("PARTSTAT", "")).upper() == "DECLINED"
                   for person in attendees):
                continue
        if not now - BACK <= start <= now + AHEAD:
            continue
        if "UID" not in event:
            raise RowError()
        title = str(event["SUMMARY"]) if "SUMMARY" in event else "Meeting"
        link_text = "\n".join(text_of(event, name) for name in ("URL", "DESCRIPTION", "LOCATION"))
        yield make_meeting(str(event["UID"]), title, start, end, link_text, calendar)


def plain_meeting(item, calendar, now):
    start = event_date(item["startDate"])
    end = event_date(item["endDate"])
    if not now - BACK <= start <= now + AHEAD or end < start:
        return None
    if end == start:
        end = start + 60
    title = item.get("title")
    if title is not None and not isinstance(title, str):
        raise RowError()
    parts = [item[key] for key in ("notes", "location") if isinstance(item.get(key), str)]
    return make_meeting(item["identifier"], title or "Meeting", start, end, "\n".join(parts),
                        calendar)


def read(path, excluded, now):
    database = sqlite3.connect("file:" + urllib.parse.quote(path) + "?mode=ro", uri=True,
                               timeout=5)
    database.execute("PRAGMA query_only = 1")
    calendars = {}
    for (data,) in database.execute(CALENDARS_QUERY):
        record = archive(data)
        if record.get("supportsEvents"):
            calendars[record["identifier"]] = record
    rows = database.execute(ITEMS_QUERY, (now - BACK - APPLE_EPOCH, now + AHEAD - APPLE_EPOCH,
                                          now - APPLE_EPOCH)).fetchall()
    unknown = {"title": "Fantastical"}
    meetings = {}
    skipped = 0
    for data, raw, recurring, calendar_id in rows:
        if "fantastical:" + calendar_id in excluded:
            continue
        calendar = calendars.get(calendar_id, unknown)
        try:
            item = archive(data)
            if item.get("isAllDay") or item.get("exchangeMyResponseType") == 4 \
                    or item.get("status") == 3:
                continue
            if raw:
                for meeting in expand(raw, calendar, now):
                    meetings[meeting["id"]] = meeting
            elif recurring:
                skipped += 1
            else:
                meeting = plain_meeting(item, calendar, now)
                if meeting is not None:
                    meetings[meeting["id"]] = meeting
        except (RowError, KeyError, ValueError, TypeError):
            skipped += 1
    database.close()
    return {
        "events": sorted(meetings.values(), key=lambda meeting: meeting["start"]),
        "calendars": [{"id": "fantastical:" + identifier,
                       "name": record.get("title") or "Calendar", "account": "Fantastical"}
                      for identifier, record in calendars.items()],
        "skipped": skipped,
        "checkedAt": now,
        "cacheModifiedAt": os.stat(path).st_mtime,
    }


def main():
    text = sys.stdin.read()
    excluded = set(json.loads(text)) if text.strip() else set()
    snapshot = read(sys.argv[1], excluded, time.time())
    sys.stdout.write(json.dumps(snapshot, ensure_ascii=True, separators=(",", ":")))


if __name__ == "__main__":
    main()

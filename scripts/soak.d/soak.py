"""The soak run: the program in a session of its own for a number of five-minute cycles, each with
five meetings falling due, every fault kind injected once, and the program sampled every 30 s.
Prints one table and exits non-zero on a missed or late alert, a lost item, a wrong phone push or a
growing resource. See docs/soak.md."""

import argparse
import configparser
import json
import math
import os
import platform
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import answer
import eds_calendar
from calendar_files import CalendarFolder, meeting_id
from fake_pushover import FakePushover, random_id
from pixels import Screens
from report import render
from sampler import judge, try_sample
from session import Session, wait_until

CYCLE = 300
SAMPLE_EVERY = 15
LATE_AFTER = 1.5             # the ledger's record of the showing, from due
SEEN_AFTER = 3.0             # the takeover on every screen's pixels, from due
ANSWER_DELAY = 1.5           # after the 0.75 s key guard of the alert, with room to spare
# How long each alert is left up before it is answered, in turn: 10 to 20 s, its pixels checked on
# every screen each second. A snoozed alert that comes back is held the shortest time.
HOLDS = [10, 17, 13, 20, 11, 15, 19, 12]
MODES = ["return", "click", "snooze", "phone"]
# Offsets in a cycle of the alert due times (one minute before the meeting's start). A (from the
# data server when there is one) and F (from the folder) fall due while the calendar factory is
# stopped.
DUE = {"A": 70, "F": 84, "B": 115, "C": 160, "D": 205, "E": 250}
FACTORY_STOPPED, FACTORY_CONTINUED = 62, 92
SLEEP_FROM, SLEEP_UNTIL = 225, 285
DECOY_DUE, DECOY_DELETED = 140, 40
# The whole run is expected to judge every growth it samples from this length on.
JUDGING_MINUTES = 60


class Run:
    def __init__(self, args):
        self.args = args
        self.log_lines = []
        self.findings = []
        self.meetings = {}        # id -> plan
        self.faults = {}          # kind -> count
        self.samples = []
        self.other_samples = {"gnome-keyring-daemon": [], "calendar factory": []}
        self.missing = {}         # fault kind -> times it could not be injected
        self.written = None       # the credential last saved from the command line
        self.holds = 0
        self.sleeps = []          # (stopped, continued)
        self.answers = []         # jobs for the answering thread
        self.answer_lock = threading.Lock()
        self.program_ended = None
        # While the phone service is refused or the program sleeps, it cannot learn of an answer.
        self.cut_off = False
        self.reconnected = 0.0

    # --- logging ---------------------------------------------------------------------------
    def log(self, text):
        line = f"{time.strftime('%H:%M:%S')} +{time.time() - self.t0:7.1f}s {text}"
        self.log_lines.append(line)
        print(line, flush=True)

    def fault(self, kind, text=""):
        self.faults[kind] = self.faults.get(kind, 0) + 1
        self.log(f"fault {kind} {text}".rstrip())

    def finding(self, text):
        self.findings.append(text)
        self.log("FINDING " + text)

    def cannot_inject(self, kind, why):
        self.missing[kind] = self.missing.get(kind, 0) + 1
        self.log(f"fault {kind} NOT injected: {why}")

    # --- set-up ----------------------------------------------------------------------------
    def setup(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="hourward-soak."))
        self.t0 = time.time()
        self.session = Session(self.scratch)
        self.session.start()
        env = self.session.env
        # Before the program draws anything: what the empty screens show at their centres.
        self.screens = Screens(env["DISPLAY"])
        self.user, self.token = random_id(), random_id()
        self.pushover = FakePushover(self.scratch, self.user, self.token)
        config = Path(env["XDG_CONFIG_HOME"]) / "Hourward"
        config.mkdir(parents=True, exist_ok=True)
        # The program trusts a loopback host by the pinned certificate in its config folder.
        shutil.copy(self.pushover.der, config / "hourward-server.cer")
        self.calendar = CalendarFolder(self.scratch / "calendars" / "soak")
        self.settings_file = config / "Hourward.conf"
        self.settings_file.write_text(
            "[General]\n"
            f"pushoverAPIHost=127.0.0.1:{self.pushover.port}\n"
            f"calendarRoots={self.calendar.folder.parent}\n"
            "soundEnabled=false\n"
            "upcomingHours=48\n")
        self.ledger_file = Path(env["XDG_DATA_HOME"]) / "Hourward" / "acknowledgments.json"
        for account, value in (("pushover-user", self.user), ("pushover-token", self.token)):
            stored = subprocess.run([self.program, "--set-secret", account], env=env,
                                    input=value.encode(), capture_output=True)
            if stored.returncode != 0:
                raise RuntimeError(f"--set-secret {account} failed: {stored.stderr.decode()}")
        tomorrow = time.time() + 86400
        manual = [{"id": "soak-manual-1", "title": "Added by hand", "start": float(int(tomorrow)),
                   "end": float(int(tomorrow) + 1800), "calendar": "Hourward",
                   "source": "manual", "cancelled": False, "allDay": False,
                   "joinURL": "https://meet.example.org/soak"}]
        self.session.store_secret("manual-meetings", json.dumps(manual).encode())
        self.eds = eds_calendar.installed() and not self.args.no_data_server
        if self.eds:
            eds_calendar.start_radicale(self.session, self.scratch)
        self.before = self.stored_state()

    @property
    def program(self):
        return str(self.args.build / "bin" / "hourward")

    def stored_state(self):
        settings = configparser.ConfigParser(interpolation=None)
        settings.optionxform = str
        settings.read(self.settings_file)
        mine = {k: settings["General"].get(k) for k in
                ("pushoverAPIHost", "calendarRoots", "soundEnabled", "upcomingHours")}
        secrets = {a: self.session.secret(a) for a in
                   ("pushover-user", "pushover-token", "manual-meetings")}
        manual = json.loads(secrets["manual-meetings"] or b"null")
        return {"settings": mine, "pushover-user": secrets["pushover-user"],
                "pushover-token": secrets["pushover-token"], "manual-meetings": manual}

    def start_program(self):
        self.stderr = open(self.scratch / "hourward.log", "w")
        self.app = self.session.spawn([self.program, "--background"], stdout=subprocess.DEVNULL,
                                      stderr=self.stderr)
        self.log(f"program started, pid {self.app.pid}")

    # --- the plan --------------------------------------------------------------------------
    def plan_cycle(self, cycle, base):
        """Writes one cycle's meetings. Some start life at a wrong time and are put right by an
        edit, a rename, or a rename that keeps the old modification time."""
        modes = {name: MODES[(cycle * len(DUE) + index) % len(MODES)]
                 for index, name in enumerate(DUE)}
        # F, due behind A's alert, is answered plainly: the pair is there for the factory's stop.
        modes["F"] = "return"
        # C falls due while the phone service is refused: an answer on the phone could not reach
        # the program until the network is back, and its alert would hold D back by design.
        if modes["C"] == "phone":
            modes["C"], modes["D"] = modes["D"], modes["C"]
        for name, offset in DUE.items():
            uid = f"soak-{cycle}-{name}"
            due = base + offset
            start = due + 60
            mode = modes[name]
            self.meetings[meeting_id(uid, start)] = {
                "uid": uid, "title": f"Soak {cycle}{name}", "due": due, "start": start,
                "mode": mode, "shown": None, "seen_at": None, "answered": None, "change": None}
            wrong = start + 3 * 86400
            if name == "A" and self.eds:
                self.meetings[meeting_id(uid, start)]["source"] = "data server"
                threading.Thread(target=self.add_through_data_server,
                                 args=(uid, f"Soak {cycle}{name}", start), daemon=True).start()
            elif name == "B":
                self.calendar.add(uid, f"Soak {cycle}{name}", wrong)
            elif name in ("C", "D"):
                self.calendar.add(uid, f"Soak {cycle}{name} draft", wrong)
            else:
                self.calendar.add(uid, f"Soak {cycle}{name}", start)
        decoy_uid = f"soak-{cycle}-decoy"
        self.decoys = getattr(self, "decoys", {})
        self.decoys[meeting_id(decoy_uid, base + DECOY_DUE + 60)] = decoy_uid
        self.calendar.add(decoy_uid, f"Soak {cycle} cancelled", base + DECOY_DUE + 60)

    def add_through_data_server(self, uid, title, start):
        error = eds_calendar.add_event(self.session.env, uid, title, start)
        if error:
            self.finding(f"the harness could not add {uid} through the data server: {error}")
        else:
            self.log(f"added through the data server: {title}")

    def timeline(self, cycle, base):
        """(time, action) pairs for one cycle."""
        m = lambda name: (f"soak-{cycle}-{name}", f"Soak {cycle}{name}",
                          base + DUE[name] + 60)
        steps = [
            (5, lambda: self.pushover_mode("500")), (35, lambda: self.pushover_mode("ok")),
            (20, self.kill_keyring), (23, lambda: self.save_credential("keyring killed")),
            (28, self.restart_keyring), (33, lambda: self.check_credential("keyring killed")),
            (30, lambda: self.calendar.edit(*m("B"))),
            (40, lambda: self.calendar.replace(*m("C"))),
            (DECOY_DELETED, lambda: self.calendar.delete(f"soak-{cycle}-decoy")),
            (45, self.lock_keyring), (48, lambda: self.save_credential("keyring locked")),
            (55, self.unlock_keyring), (58, lambda: self.check_credential("keyring locked")),
            (50, lambda: self.pushover_mode("429")), (70, lambda: self.pushover_mode("ok")),
            (60, lambda: self.calendar.replace(*m("D"), keep_mtime=True)),
            (95, lambda: self.pushover_mode("timeout")), (110, lambda: self.pushover_mode("ok")),
            (135, self.refuse_connections), (195, self.accept_connections),
            (FACTORY_STOPPED, self.stop_factory), (FACTORY_CONTINUED, self.continue_factory),
            (170, self.kill_factory),
            (SLEEP_FROM - 1, self.sleep), (SLEEP_UNTIL, self.wake),
        ]
        if (cycle + 1) * CYCLE < self.length:
            steps.append((210, lambda: self.plan_cycle(cycle + 1, base + CYCLE)))
        return [(base + offset, action) for offset, action in steps]

    # --- faults ----------------------------------------------------------------------------
    def pushover_mode(self, mode):
        self.pushover.set_mode(mode)
        if mode == "ok":
            self.log("pushover recovered")
        else:
            self.fault(f"pushover {mode}")

    def kill_keyring(self):
        self.session.kill_keyring()
        self.fault("keyring killed")

    def restart_keyring(self):
        self.session.start_keyring()
        self.log("keyring restarted")

    def lock_keyring(self):
        self.session.lock_keyring()
        if self.session.keyring_locked():
            self.fault("keyring locked")
        else:
            self.cannot_inject("keyring locked", "the collection stayed unlocked")

    def save_credential(self, during):
        """Saves a new server token from the command line while the keyring is away or locked.
        The command either stores it or says it could not: a refusal writes nothing, so the
        stored value must be the one last saved."""
        value = random_id() + random_id()[:6]
        saved = subprocess.run([self.program, "--set-secret", "server-token"],
                               env=self.session.env, input=value.encode(), capture_output=True,
                               timeout=60)
        if saved.returncode == 0:
            self.written = value
        said = (saved.stdout + saved.stderr).decode().strip().replace("\n", " ")[:160]
        self.log(f"credential saved during {during}: status {saved.returncode}"
                 + (f" ({said})" if saved.returncode else ""))

    def check_credential(self, during):
        stored = self.session.secret("server-token")
        stored = stored.decode().strip() if stored is not None else None
        if stored != self.written:
            self.finding(f"after the {during}, the keyring holds "
                         f"{'no server token' if stored is None else 'another server token'} "
                         "than the one last saved")
        else:
            self.log(f"after the {during}: the last saved credential is stored")

    def unlock_keyring(self):
        self.session.unlock_keyring()
        locked = self.session.keyring_locked()
        self.log(f"keyring unlocked (locked: {locked})")
        if locked:
            self.finding("the harness could not unlock the keyring")

    def factory(self, kind, signal_number):
        if not self.eds:
            self.cannot_inject(kind, "no data server")
            return
        pids = eds_calendar.factory_pids(self.session)
        for pid in pids:
            os.kill(pid, signal_number)
        if pids:
            self.fault(kind, f"(pids {pids})")
        else:
            self.cannot_inject(kind, "no calendar factory running")

    def stop_factory(self):
        self.factory("calendar factory stopped", signal.SIGSTOP)

    def continue_factory(self):
        if self.eds:
            for pid in eds_calendar.factory_pids(self.session):
                os.kill(pid, signal.SIGCONT)
            self.log("calendar factory continued")

    def kill_factory(self):
        self.factory("calendar factory killed", signal.SIGKILL)

    def refuse_connections(self):
        self.cut_off = True
        self.pushover.stop_listening()
        self.fault("connection refused", "(60 s)")

    def accept_connections(self):
        self.pushover.listen()
        self.cut_off, self.reconnected = False, time.time()
        self.log("pushover listening again")

    def sleep(self):
        self.cut_off = True
        self.session.logind.prepare_for_sleep(True)
        time.sleep(1)
        self.app.send_signal(signal.SIGSTOP)
        self.stopped_at = time.time()
        self.fault("sleep", "(PrepareForSleep true, program stopped)")

    def wake(self):
        self.app.send_signal(signal.SIGCONT)
        woke = time.time()
        self.session.logind.prepare_for_sleep(False)
        self.sleeps.append((self.stopped_at, woke))
        self.cut_off, self.reconnected = False, woke
        self.log("wake (program continued, PrepareForSleep false)")

    # --- watching the program ---------------------------------------------------------------
    def read_ledger(self):
        try:
            return json.loads(self.ledger_file.read_text())
        except (OSError, ValueError):
            return {}

    def expected_show(self, meeting):
        """An alert due while the program was stopped is expected at the wake, and one due while
        another alert is up once that one is answered: the program shows one at a time. Returns
        the moment and what it is."""
        expected, reason = meeting["due"], "due"
        for stopped, woke in self.sleeps:
            if stopped <= expected <= woke:
                expected, reason = woke, "wake"
        # One moment for every span still open: an alert left unanswered ends now, not at each
        # later look, or the search for what held this one back would never end.
        now = time.time()
        held = True
        while held:
            held = False
            for other in self.meetings.values():
                for start, end in self.on_screen(other, now) if other is not meeting else ():
                    # An alert that came up within the allowance took the screen first.
                    if start - LATE_AFTER <= expected < end:
                        expected, reason, held = end, f"the answer to {other['title']}", True
        return expected, reason

    @staticmethod
    def on_screen(meeting, now):
        """The spans in which the meeting's alert was up, as far as the harness saw them; one
        still up ends at `now`."""
        if meeting["seen_at"] is None:
            return []
        end = meeting["answered"] or now
        if meeting.get("reshown"):
            return [(meeting["seen_at"], meeting["snoozed"]), (meeting["reshown"], end)]
        return [(meeting["seen_at"], end)]

    def watch(self, ledger):
        """An alert counts as shown once the ledger records it and every screen's pixels show
        the takeover."""
        for ident, meeting in self.meetings.items():
            record = ledger.get(ident)
            if not (record and record.get("shownAt")) or meeting["seen_at"] is not None:
                continue
            meeting["shown"] = record["shownAt"]
            if self.screens.without_takeover():
                continue
            meeting["seen_at"] = time.time()
            self.log(f"alert shown on every screen: {meeting['title']} "
                     f"({meeting['seen_at'] - meeting['due']:+.2f} s from due; ledger "
                     f"{meeting['shown'] - meeting['due']:+.2f} s), answer by {meeting['mode']}")
            with self.answer_lock:
                self.answers.append((ident, "first"))
        # A snoozed alert that comes back is answered again, in turn with the others: the one
        # that is up when its snooze ends holds it back, so nothing waits for it.
        for ident, meeting in self.meetings.items():
            record = ledger.get(ident) or {}
            if not meeting.get("snoozed") or meeting.get("reshown"):
                continue
            if record.get("shownAt", 0) <= meeting["shown"] + 1 or self.screens.without_takeover():
                continue
            meeting["reshown"] = time.time()
            self.log(f"snoozed alert back on every screen: {meeting['title']}")
            with self.answer_lock:
                self.answers.append((ident, "again"))
        for ident, uid in self.decoys.items():
            if ident in ledger and ledger[ident].get("shownAt"):
                if uid not in getattr(self, "decoys_shown", set()):
                    self.decoys_shown = getattr(self, "decoys_shown", set()) | {uid}
                    self.finding(f"an alert for the deleted meeting {uid} was shown")

    def answering(self):
        while not self.done:
            with self.answer_lock:
                job = self.answers.pop(0) if self.answers else None
            if job is None:
                time.sleep(0.2)
                continue
            ident, kind = job
            meeting = self.meetings[ident]
            env = self.session.env
            if kind == "again":
                self.hold(meeting, min(HOLDS))
                answer.press_return(env)
                self.record_answer(ident, meeting)
                continue
            hold = HOLDS[self.holds % len(HOLDS)]
            self.holds += 1
            self.hold(meeting, hold)
            mode = meeting["mode"]
            if mode == "return":
                answer.press_return(env)
            elif mode == "click":
                if not answer.click_ready(env):
                    self.log("could not find the alert's buttons on screen 0")
            elif mode == "snooze":
                first = meeting["shown"]
                if not answer.click_snooze(env):
                    self.log("could not find the alert's buttons on screen 0")
                elif wait_until(lambda: self.read_ledger().get(ident, {}).get("snoozedUntil", 0)
                                > first, 5):
                    meeting["snoozed"] = time.time()
                    self.log(f"snoozed: {meeting['title']}")
                    # Answered when it comes back (see watch).
                    continue
            elif mode == "phone":
                self.pushover.acknowledge_tag(ident)
            self.record_answer(ident, meeting)

    def record_answer(self, ident, meeting):
        acknowledged = self.wait_for_acknowledgment(ident)
        meeting["answered"] = time.time() if acknowledged else None
        self.log(f"{'acknowledged' if acknowledged else 'NOT acknowledged'}: "
                 f"{meeting['title']} by {meeting['mode']}")

    def hold(self, meeting, seconds):
        """Leaves the alert up for `seconds`, checking each second that every screen still shows
        it: an alert that goes away unanswered is a finding."""
        began = time.time()
        while time.time() - began < seconds:
            time.sleep(1)
            gone = self.screens.without_takeover()
            if gone and not self.screens.without_takeover():
                continue  # a frame between two drawings; it is there again
            if gone:
                looks = "; ".join(f"screen {i}: corner {c}, centre {m}" for i in gone
                                  for c, m in [self.screens.look(i)])
                self.finding(f"the alert for {meeting['title']} left screen(s) "
                             f"{', '.join(map(str, gone))} {time.time() - began:.0f} s after it "
                             f"came up, unanswered ({looks})")
                return
        time.sleep(max(0.0, ANSWER_DELAY - 1))

    def wait_for_acknowledgment(self, ident):
        """30 s for the ledger to mark `ident` acknowledged, counted again from the end of a
        network refusal or a sleep, during which the program could not learn of the answer."""
        answered = time.time()
        while not self.read_ledger().get(ident, {}).get("acknowledged"):
            if not self.cut_off and time.time() > max(answered, self.reconnected) + 30:
                return False
            time.sleep(0.2)
        return True

    # --- the run ---------------------------------------------------------------------------
    def run(self):
        self.length = max(1, round(self.args.minutes * 60 / CYCLE)) * CYCLE
        self.setup()
        self.done = False
        # Calendars carry whole seconds: a fractional base would put every due time up to a
        # second after the one the program reads, and a punctual alert would count as early.
        base = math.ceil(time.time()) + 5
        self.plan_cycle(0, base)
        self.start_program()
        steps = []
        cycle = 0
        while cycle * CYCLE < self.length:
            steps += self.timeline(cycle, base + cycle * CYCLE)
            cycle += 1
        steps.sort(key=lambda step: step[0])
        end = base + self.length + 40
        threading.Thread(target=self.answering, daemon=True).start()
        next_sample = time.time() + 5
        try:
            while time.time() < end:
                now = time.time()
                while steps and steps[0][0] <= now:
                    _, action = steps.pop(0)
                    try:
                        action()
                    except Exception as error:  # a harness step failing is reported, not fatal
                        self.finding(f"harness step failed: {error!r}")
                if self.app.poll() is not None:
                    self.finding(f"the program ended during the run (status {self.app.returncode})")
                    break
                self.watch(self.read_ledger())
                if now >= next_sample:
                    self.take_samples()
                    next_sample = now + SAMPLE_EVERY
                time.sleep(0.2)
        except Exception as error:  # reported in the table, and the session is still ended
            self.finding(f"the harness failed: {error!r}")
        finally:
            self.done = True
        return self.finish()

    def take_samples(self):
        s = try_sample(self.app.pid)
        if s:
            self.samples.append(s)
            self.log(f"sample fds={s['fds']} threads={s['threads']} "
                     f"rss={s['rss_mb']:.1f}MB cpu={s['cpu_s']:.1f}s")
        keyring = self.session.keyring
        if keyring is not None and keyring.poll() is None:
            taken = try_sample(keyring.pid)
            if taken:
                self.other_samples["gnome-keyring-daemon"].append(taken)
        if self.eds:
            for pid in eds_calendar.factory_pids(self.session):
                taken = try_sample(pid)
                if taken:
                    self.other_samples["calendar factory"].append(taken)

    def finish(self):
        status = None
        if self.app.poll() is None:
            self.app.send_signal(signal.SIGCONT)
            self.app.terminate()
            try:
                status = self.app.wait(15)
            except subprocess.TimeoutExpired:
                self.finding("the program did not end within 15 s of SIGTERM")
                self.app.kill()
        if status not in (None, 0):
            self.finding(f"the program ended with status {status} on SIGTERM")
        if self.eds:
            for pid in eds_calendar.factory_pids(self.session):
                os.kill(pid, signal.SIGCONT)
        if self.pushover.server is None:
            self.pushover.listen()
        self.after = self.stored_state()
        self.pushover.stop_listening()
        self.session.stop()
        self.stderr.close()
        warnings = [line for line in (self.scratch / "hourward.log").read_text().splitlines()
                    if line.strip()]
        result = self.evaluate(warnings)
        text = render(result)
        print(text)
        if self.args.report:
            self.args.report.write_text(text + "\n\nLog:\n" + "\n".join(self.log_lines) + "\n")
        if not self.args.keep:
            shutil.rmtree(self.scratch, ignore_errors=True)
        else:
            print(f"kept: {self.scratch}")
        return result

    def evaluate(self, warnings):
        now = time.time()
        due = [m for m in self.meetings.values() if m["due"] < now - 35]
        shown = late = 0
        lines = []
        for m in sorted(due, key=lambda m: m["due"]):
            expected, reason = self.expected_show(m)
            if m["seen_at"] is None:
                where = "in the ledger only" if m["shown"] else "anywhere"
                lines.append(f"missed: {m['title']} due "
                             f"{time.strftime('%H:%M:%S', time.localtime(m['due']))} "
                             f"(not on every screen; seen {where})")
                continue
            if m.get("snoozed") and not m.get("reshown"):
                lines.append(f"missed: {m['title']} snoozed and never back on every screen")
            delay, seen = m["shown"] - expected, m["seen_at"] - expected
            if -0.5 <= delay <= LATE_AFTER and seen <= SEEN_AFTER:
                shown += 1
            else:
                late += 1
                lines.append(f"late: {m['title']} recorded {delay:+.2f} s and on every screen "
                             f"{seen:+.2f} s from {reason}")
        ledger = self.read_ledger() if self.ledger_file.exists() else {}
        acks = sum(1 for m in due if m["answered"])
        by_mode = {}
        for m in due:
            counts = by_mode.setdefault(m["mode"], [0, 0])
            counts[0] += 1
            counts[1] += 1 if m["answered"] else 0
        pushes = {ident: len(self.pushover.pushes_for(ident)) for ident in
                  [i for i, m in self.meetings.items() if m in due]}
        # One push per meeting, never two. None is right only for a meeting acknowledged on the
        # screen while every push so far had failed under a fault: the program stops sending for
        # an acknowledged meeting.
        wrong_pushes = {self.meetings[i]["title"]: n for i, n in pushes.items()
                        if n > 1 or (n == 0 and not (self.meetings[i]["answered"] and
                                                     self.meetings[i]["mode"] != "phone"))}
        decoy_pushes = sum(len(self.pushover.pushes_for(i)) for i in self.decoys)
        lost = [key for key in self.before if self.before[key] != self.after.get(key)]
        # Warm-up: the first alert builds the alert's windows and scene (a step in memory and
        # threads that happens once); a one-cycle run judges what follows its first two alerts,
        # a longer run what follows its first cycle.
        trends = {"Hourward": judge(self.samples, CYCLE if self.length > CYCLE else 150)}
        for name, samples in self.other_samples.items():
            if samples:
                trends[name] = judge(samples, 0)
        return {
            "minutes": self.length / 60, "due": len(due), "shown_in_time": shown,
            "late": late, "misses": lines, "acks": acks, "by_mode": by_mode,
            "pushes": sum(pushes.values()), "wrong_pushes": wrong_pushes,
            "decoy_pushes": decoy_pushes, "refused": len(self.pushover.refused),
            "failed_requests": len(self.pushover.failed), "lost": lost,
            "trends": trends, "faults": self.faults, "missing": self.missing,
            "judging": self.length / 60 >= JUDGING_MINUTES,
            "allow_missing": self.args.allow_missing, "changes": self.calendar.changes,
            "findings": self.findings, "warnings": warnings[:20], "ledger_size": len(ledger),
            "machine": f"{platform.node()} {platform.machine()}, {os.cpu_count()} cores, "
                       f"{platform.platform()}",
            "date": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime(self.t0)),
        }


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--minutes", type=float, default=5)
    parser.add_argument("--build", type=Path, default=Path(__file__).resolve().parents[2] / "build")
    parser.add_argument("--report", type=Path)
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    parser.add_argument("--no-data-server", action="store_true",
                        help="leave the Evolution data server and Radicale out")
    parser.add_argument("--allow-missing", action="store_true",
                        help="pass although some faults could not be injected")
    args = parser.parse_args()
    if not (args.build / "bin" / "hourward").exists():
        print(f"soak: no program at {args.build}/bin/hourward (build it first)", file=sys.stderr)
        return 2
    missing = [tool for tool in ("Xvfb", "dbus-daemon", "dbus-send", "gnome-keyring-daemon",
                                 "secret-tool", "xdotool", "openssl") if not shutil.which(tool)]
    if missing:
        print(f"soak: missing {', '.join(missing)} (scripts/bootstrap installs them)",
              file=sys.stderr)
        return 2
    run = Run(args)
    try:
        result = run.run()
    except BaseException:
        if hasattr(run, "session"):
            run.session.stop()
        raise
    verdicts = [entry["verdict"] for process in result["trends"].values()
                for key, entry in process.items() if key != "cpu_s"]
    failed = (result["misses"] or result["late"] or result["lost"] or result["wrong_pushes"] or
              result["decoy_pushes"] or result["refused"] or result["findings"] or
              "grows" in verdicts or (result["judging"] and "cannot judge yet" in verdicts) or
              (result["missing"] and not args.allow_missing) or
              result["acks"] < result["due"])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

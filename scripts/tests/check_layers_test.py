#!/usr/bin/env python3
"""scripts/check-layers on small trees made for each rule: what it must pass and what it must
refuse."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent.parent / "check-layers"


def check(files):
    """Runs the check on a tree of `files` ({path: text}); gives its exit status and output."""
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        done = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        return done.returncode, done.stdout


def including(source, target):
    return {source: f'#include "{target}"\n', target: "#pragma once\n"}


class CheckLayersTest(unittest.TestCase):
    def test_allowed_includes_pass(self):
        for source, target in [
            ("net/http_client.cpp", "core/result.h"),
            ("calendar/reader.cpp", "icalendar/document.h"),
            ("net/tests/client_test.cpp", "testing/bounded_wait.h"),
            ("app/model/model.cpp", "net/network.h"),
            ("app/model/model.cpp", "app/platform/settings.h"),
            ("app/sources/tests/reader_test.cpp", "agendafetch/tests/cache_fixture.h"),
            ("server/feeds/feeds.cpp", "calendar/reader.h"),
            ("server/main.cpp", "server/store/store.h"),
        ]:
            with self.subTest(source=source, target=target):
                self.assertEqual(check(including(source, target)), (0, ""))

    def test_refused_includes_are_named(self):
        for source, target, why in [
            ("core/meeting.cpp", "net/network.h", "net lies above core"),
            ("net/http_client.cpp", "app/platform/resource_folder.h", "a shared library"),
            ("calendar/tests/reader_test.cpp", "app/testing/scoped_home.h", "a shared library"),
            ("net/api/records.cpp", "server/store/store.h", "a shared library"),
            ("app/model/model.cpp", "server/store/store.h", "never include each other"),
            ("server/main.cpp", "app/model/model.h", "never include each other"),
            ("server/main.cpp", "agendafetch/meeting.h", "never include each other"),
            ("app/platform/settings.cpp", "app/model/model.h", "app/model lies above"),
            ("agendafetch/main.cpp", "app/platform/settings.h", "app/platform lies above"),
        ]:
            with self.subTest(source=source, target=target):
                status, output = check(including(source, target))
                self.assertEqual(status, 1)
                self.assertIn(f"{source}: includes {target}", output)
                self.assertIn(why, output)

    def test_headers_in_a_ring_are_refused(self):
        status, output = check({"core/a.h": '#include "core/b.h"\n',
                                "core/b.h": '#include "core/a.h"\n'})
        self.assertEqual(status, 1)
        self.assertIn("headers include each other", output)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""paint_meter measured against paint_probe, a window that paints at scripted times, on a
private X server: the figures must be the scripted times (plus the little a paint takes to
arrive), paints after a response must be reported as late, a held key must auto-repeat, and
a backlog of repeats must be measured to its end.

    test_paint_meter.py --meter PAINT_METER --probe PAINT_PROBE
"""

import argparse
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent.parent
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path[:0] = [str(REPO / "bench" / "peers"), str(REPO / "tests" / "support" / "x11")]

from meter import Meter, MeterError  # noqa: E402
from xsession import XSession  # noqa: E402

# What a scripted paint may take beyond its time to reach the meter, on a busy machine.
SLACK_MS = 400
SETTLE_MS, GAP_MS, TIMEOUT_MS = 600, 300, 10000
PROGRAMS = {}


class PaintMeterTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="paint-meter-test.")
        cls.session = XSession(cls.work.name, 640, 480, bottom_margin=0).__enter__()
        cls.env = cls.session.tool_env()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
        cls.work.cleanup()

    def probe(self, *args, argv=None):
        meter = Meter(PROGRAMS["meter"], argv or [PROGRAMS["probe"], *args], self.work.name,
                      self.env, Path(self.work.name) / "meter.log", SETTLE_MS, GAP_MS, TIMEOUT_MS)
        self.addCleanup(meter.close)
        return meter

    def assertAbout(self, measured, scripted):
        self.assertIsNotNone(measured)
        self.assertGreaterEqual(measured, scripted)
        self.assertLess(measured, scripted + SLACK_MS)

    def test_startup_lasts_to_the_first_paint_and_names_the_window(self):
        meter = self.probe("--startup", "300")
        self.assertIsNone(meter.error)
        self.assertAbout(meter.startup, 300)
        self.assertIsNotNone(meter.window)
        self.assertTrue(meter.running())

    def test_a_press_lasts_to_its_last_paint_and_later_paints_are_late(self):
        # Paints at 100 and 250 ms make the response; the one at 1000 ms comes after 600 ms of
        # quiet have closed it, and before the next press, which waits for quiet.
        meter = self.probe("--after", "100,250,1000")
        presses = meter.keys("Down", 2, SETTLE_MS, GAP_MS, TIMEOUT_MS)
        for latency in presses:
            self.assertAbout(latency, 250)
        late = [n for n in meter.notes if n.startswith("late damage: press 1 ")]
        self.assertEqual(len(late), 1, meter.notes)
        self.assertAbout(float(late[0].split()[5]), 1000)

    def test_a_held_key_repeats_and_a_quick_program_is_done_at_the_release(self):
        meter = self.probe("--after", "0")
        held = meter.hold("Down", 2000, 250, 30, SETTLE_MS, GAP_MS, TIMEOUT_MS)
        self.assertIsNotNone(held, meter.notes)
        # One paint per press: the first and about 52 repeats at 30 a second after 250 ms.
        self.assertGreater(held["events_during"], 40)
        self.assertLess(held["latency_ms"], SLACK_MS)

    def test_a_backlog_of_repeats_is_measured_to_its_last_paint(self):
        # 100 ms of work per press: about 5.3 s for the presses of a 2 s hold, 3.3 s after it.
        # Painting after every press, or only once the presses are worked off: the silence of
        # seconds before that one paint, far longer than the settle time, must not end the wait.
        # One window at a time: openbox would not raise a new one above one that just had keys.
        for script in (["--after", "100"], ["--work", "100"]):
            with self.subTest(script=script), self.probe(*script) as meter:
                held = meter.hold("Down", 2000, 250, 30, SETTLE_MS, GAP_MS, TIMEOUT_MS)
                self.assertIsNotNone(held, meter.notes)
                self.assertGreater(held["latency_ms"], 2500)
                self.assertLess(held["latency_ms"], 4500)
                self.assertGreater(held["events_after"], 0)

    def test_the_end_of_the_program_is_reported(self):
        meter = self.probe("--after", "0")
        meter.keys("q", 1, SETTLE_MS, GAP_MS, TIMEOUT_MS)  # the window's going paints the root
        self.assertEqual(meter.exited, "code 0")
        self.assertFalse(meter.running())
        with self.assertRaises(MeterError):
            meter.keys("Down", 1, SETTLE_MS, GAP_MS, TIMEOUT_MS)

    def test_a_program_that_cannot_run_is_an_error(self):
        meter = self.probe(argv=[str(Path(self.work.name) / "no-such-program")])
        self.assertIsNone(meter.startup)
        self.assertTrue(meter.error.startswith("cannot_run"), meter.error)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--meter", required=True)
    parser.add_argument("--probe", required=True)
    args, rest = parser.parse_known_args()
    PROGRAMS.update(meter=Path(args.meter).resolve(), probe=str(Path(args.probe).resolve()))
    unittest.main(argv=[sys.argv[0]] + rest)

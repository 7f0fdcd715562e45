#!/usr/bin/env python3
"""Runs the end-to-end cases against a built program file on private X servers.

Usage: run_e2e.py --program build/Lumenkranz [--case NAME ...] [--artifacts DIR] [--keep]
       run_e2e.py --list
Each case makes its own folders under a fresh temporary folder, removed afterwards unless the
case failed or --keep is given.
"""

import argparse
import shutil
import signal
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = Path(__file__).resolve().parent
sys.path[:0] = [str(HERE), str(HERE.parent / "support" / "x11")]

import harness  # noqa: E402
import cases_accessibility  # noqa: E402,F401  (registers its cases)
import cases_colour  # noqa: E402,F401
import cases_desktops  # noqa: E402,F401
import cases_displays  # noqa: E402,F401
import cases_input  # noqa: E402,F401
import cases_log  # noqa: E402,F401
import cases_minimise_requests  # noqa: E402,F401
import cases_navigation  # noqa: E402,F401
import cases_picture_fit  # noqa: E402,F401
import cases_primary_monitor  # noqa: E402,F401
import cases_startup  # noqa: E402,F401
import cases_stick  # noqa: E402,F401
import cases_window  # noqa: E402,F401
import cases_window_managers  # noqa: E402,F401
import cases_writes_nothing  # noqa: E402,F401


def _end_on_signal(signum, _frame):
    # Turn SIGTERM (CTest's timeout, a user's kill) into an exception so every process started
    # so far is ended by the sessions' clean-up.
    raise KeyboardInterrupt(f"signal {signum}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", help="the built program file")
    parser.add_argument("--list", action="store_true", help="print the names of the cases")
    parser.add_argument("--case", action="append", choices=sorted(harness.CASES),
                        help="a case to run (default: all)")
    parser.add_argument("--artifacts", default=None,
                        help="where screenshots of failures go (default: the scratch folder)")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    if args.list:
        print(";".join(sorted(harness.CASES)))
        return 0
    if not args.program:
        parser.error("--program is needed")
    program = Path(args.program).resolve()
    if not program.is_file():
        parser.error(f"no program file {program}")
    signal.signal(signal.SIGTERM, _end_on_signal)
    scratch = Path(tempfile.mkdtemp(prefix="lumenkranz-e2e-"))
    artifacts = Path(args.artifacts) if args.artifacts else scratch / "failures"
    names = args.case or sorted(harness.CASES)
    try:
        failed = harness.run_cases(names, program, scratch, artifacts)
    except KeyboardInterrupt as stop:
        shutil.rmtree(scratch, ignore_errors=True)
        print(f"interrupted ({stop}); every process started was ended")
        return 130
    if failed or args.keep:
        print(f"scratch folder kept: {scratch}")
    else:
        shutil.rmtree(scratch)
    if failed:
        print(f"failed: {' '.join(failed)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""What every case uses: the registry of cases and the set-up of one run of the program in a
fresh folder, home and X session, with a report of what was on the screen when a case fails."""

import contextlib
import itertools
import sys
import traceback
from pathlib import Path

from fixture import CaseFiles
from png import write_png
from viewer import Viewer
from xsession import XSession

CASES = {}


def case(name):
    """Registers a case function under `name`; it receives a Harness."""
    def register(function):
        CASES[name] = function
        return function
    return register


class CaseFailure(AssertionError):
    pass


class Harness:
    def __init__(self, program, scratch, artifacts, case_name):
        self.program = Path(program)
        self.scratch = Path(scratch)
        self.artifacts = Path(artifacts)
        self.case_name = case_name
        self._numbers = itertools.count(1)

    def folder(self, pictures=(), files=()):
        """A fresh picture folder with the program, the pictures and other (name, bytes, when)."""
        case_files = CaseFiles(self.scratch / f"run{next(self._numbers)}", self.program)
        for picture in pictures:
            case_files.add(picture)
        for name, content, when in files:
            case_files.add_file(name, content, when)
        return case_files

    @contextlib.contextmanager
    def session(self, files, **options):
        """A fresh X session for `files`; options go to XSession (e.g. window_manager)."""
        with XSession(files.logs, **options) as session:
            yield session

    @contextlib.contextmanager
    def run(self, files, session=None, env=None, argv=None):
        """Starts the program of `files` on a fresh X session (or the given one), with its
        usual environment (files.program_env) unless given another, and as its program file
        unless given another command (argv), from the folder above the picture folder."""
        with contextlib.ExitStack() as stack:
            if session is None:
                session = stack.enter_context(XSession(files.logs))
            viewer = Viewer(session, files, env, argv)
            try:
                yield viewer
            except Exception as failure:
                report = self._report(session, viewer, files)
                raise CaseFailure(f"{type(failure).__name__}: {failure}\n{report}") from None
            finally:
                viewer.process.stop()

    def _report(self, session, viewer, files):
        lines = ["--- windows on the screen ---"]
        try:
            tree = session.run_tool("xwininfo", "-root", "-tree")
            lines += [line for line in tree.splitlines() if '"' in line]
        except Exception as error:  # the report must not hide the failure
            lines.append(f"(no window list: {error})")
        try:
            self.artifacts.mkdir(parents=True, exist_ok=True)
            path = self.artifacts / f"{self.case_name}-{files.root.name}.png"
            shot = session.display.screenshot(0, 0, session.width, session.height)
            write_png(path, shot)
            lines.append(f"--- screenshot: {path}")
        except Exception as error:
            lines.append(f"(no screenshot: {error})")
        lines.append(viewer.process.output())
        lines.append(f"--- files of the run: {files.root}")
        return "\n".join(lines)


def run_cases(names, program, scratch, artifacts):
    failed = []
    for name in names:
        scratch_dir = Path(scratch) / name
        scratch_dir.mkdir(parents=True)
        print(f"=== {name}", flush=True)
        try:
            CASES[name](Harness(program, scratch_dir, artifacts, name))
            print(f"--- {name}: passed", flush=True)
        except AssertionError as failure:
            print(failure, flush=True)
            print(f"--- {name}: FAILED", flush=True)
            failed.append(name)
        except Exception:
            traceback.print_exc(file=sys.stdout)
            print(f"--- {name}: FAILED", flush=True)
            failed.append(name)
    return failed

"""The window as assistive technology reads it over AT-SPI, with a session bus and the
accessibility bus running as on a desktop with a screen reader: every control's role, name and
text, following the display; and the boxes at startup with their texts."""

import functools
import json
import subprocess
import sys
import time
from pathlib import Path

from buses import PrivateSessionBus, enable_screen_reader, start_accessibility_bus
from colours import NAMED
from fixture import Picture
from harness import case
from viewer import Palette
from xsession import wait_for

PLACARD = "Das Bild konnte nicht angezeigt werden."
PICTURES = [
    Picture("one.bmp", 64, 48, NAMED[0], (2011, 5, 1)),
    Picture("three.gif", 64, 48, NAMED[2], (2013, 5, 1)),
]
BROKEN = ("two.jpg", b"not a picture", (2012, 5, 1))
READER = Path(__file__).resolve().parent / "atspi_tree.py"


@functools.lru_cache(maxsize=1)
def _python_with_pyatspi():
    """A Python that can import pyatspi: the one running the cases, or the system's, where
    Debian's python3-pyatspi lives."""
    for python in (sys.executable, "/usr/bin/python3"):
        done = subprocess.run([python, "-c", "import pyatspi"], capture_output=True)
        if done.returncode == 0:
            return python
    raise AssertionError("no Python here can import pyatspi (Debian python3-pyatspi)")


def _tree(session, bus):
    env = bus.env(session.tool_env())
    done = subprocess.run([_python_with_pyatspi(), str(READER), "Lumenkranz"], env=env,
                          capture_output=True, text=True, timeout=30)
    assert done.returncode == 0, f"reading the accessibility tree failed: {done.stderr}"
    return json.loads(done.stdout)


def _flat(nodes):
    for node in nodes:
        yield node
        yield from _flat(node["children"])


def _summary(apps):
    return "\n".join(f"{n['role']!r} name={n['name']!r} description={n['description']!r} "
                     f"text={n['text']!r} value={n['value']} image={n['image']!r}"
                     for n in _flat(apps))


def _wait_tree(session, bus, what, check, timeout=30):
    """Reads the tree until check(nodes) holds."""
    def probe():
        apps = _tree(session, bus)
        return check(list(_flat(apps))), _summary(apps)
    wait_for(what, probe, timeout=timeout)


def _shows(nodes, path, count, value, image):
    """Whether the tree holds the controls as they are with `path` shown: the path and count
    labels, the scroll bar from 1 to `count` at `value`, the button, and the picture named and
    described by `image`."""
    def of(role, field):
        return [node[field] for node in nodes if node["role"] == role]
    labels = list(zip(of("label", "name"), of("label", "text")))
    return ((path, path) in labels and (str(count), str(count)) in labels
            and of("scroll bar", "value") == [[1, count, value]]
            and of("push button", "name") == ["Ende"]
            and of("image", "name") == [image] and of("image", "description") == [image])


@case("accessibility")
def every_control_is_readable_over_atspi_and_follows_the_display(h):
    files = h.folder(PICTURES, files=[BROKEN])
    palette = Palette(PICTURES)
    with h.session(files) as session:
        bus = PrivateSessionBus(session, files.root / "bus")
        start_accessibility_bus(session, bus)
        with h.run(files, session, env=bus.env(files.program_env(session))) as viewer:
            window = viewer.wait_window()
            viewer.wait_colour(window, PICTURES[0].colour, palette)
            first = str(files.pictures / "one.bmp")
            _wait_tree(session, bus, "the controls with the first picture",
                       lambda nodes: _shows(nodes, first, 3, 1, "one.bmp"))
            viewer.activate(window)
            viewer.keys("Down")
            broken = str(files.pictures / BROKEN[0])
            _wait_tree(session, bus, "the path and the placard after Down",
                       lambda nodes: _shows(nodes, broken, 3, 2, PLACARD))


# How soon a screen reader started after the program must find it.
LATE_READER_SECONDS = 2.0


@case("accessibility-late-screen-reader")
def a_screen_reader_started_after_the_program_finds_it_at_once(h):
    # With the accessibility bus running from the start (as under GNOME) and with one that starts
    # only when the screen reader asks for it.
    for launch_immediately in (True, False):
        files = h.folder(PICTURES, files=[BROKEN])
        palette = Palette(PICTURES)
        with h.session(files) as session:
            bus = PrivateSessionBus(session, files.root / "bus")
            start_accessibility_bus(session, bus, screen_reader=False,
                                    launch_immediately=launch_immediately)
            with h.run(files, session, env=bus.env(files.program_env(session))) as viewer:
                window = viewer.wait_window()
                viewer.wait_colour(window, PICTURES[0].colour, palette)
                # Let the program settle with no screen reader: it must not count on being
                # asked at its start. Newer Qt joins a bus that runs from the start by itself;
                # Qt 6.4 does not, and only the program's own watch brings it there.
                time.sleep(1)
                enable_screen_reader(bus)
                first = str(files.pictures / "one.bmp")
                _wait_tree(session, bus,
                           f"the controls, launch_immediately={launch_immediately}",
                           lambda nodes: _shows(nodes, first, 3, 1, "one.bmp"),
                           timeout=LATE_READER_SECONDS)
                viewer.activate(window)
                viewer.keys("Down")
                broken = str(files.pictures / BROKEN[0])
                _wait_tree(session, bus, "the path and the placard after Down",
                           lambda nodes: _shows(nodes, broken, 3, 2, PLACARD))


def _box_is_read(nodes, title, text):
    """Whether the tree holds the box `title` with its text in a label."""
    titled = [node for node in nodes if node["name"] == title]
    return bool(titled) and any(node["role"] == "label" and node["name"] == text
                                for node in _flat(titled))


NOTICE = ("Es wurden mehr als 1000 Grafiken gefunden, es können aber maximal nur 1000 Grafiken "
          "angezeigt werden. Bei der Anzeige jetzt wurden die Grafiken, die zu viel waren, "
          "weggelassen.")


@case("accessibility-boxes")
def the_boxes_at_startup_are_read_with_their_texts(h):
    many = [Picture(f"p{i:04}.bmp", 2, 2, NAMED[i % 3], (2010, 6, 1, 0, 0, i % 60))
            for i in range(1001)]
    for pictures, title, text in [([], "Fehler", "Es wurden keine Grafiken gefunden."),
                                  (many, "Hinweis", NOTICE)]:
        files = h.folder(pictures)
        with h.session(files) as session:
            bus = PrivateSessionBus(session, files.root / "bus")
            start_accessibility_bus(session, bus)
            with h.run(files, session, env=bus.env(files.program_env(session))) as viewer:
                viewer.wait_window(title)
                _wait_tree(session, bus, f"the box {title} with its text",
                           lambda nodes: _box_is_read(nodes, title, text))

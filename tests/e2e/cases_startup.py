"""The boxes at startup: an empty folder gets only "Fehler" and never the window; more than
1000 pictures get "Hinweis" before the window, which then holds 1000."""

import os

from colours import numbered
from fixture import Picture
from harness import case
from viewer import TITLE, Palette
from xlib import ManagedWindows
from xsession import wait_for


def _wait_box(viewer, watcher, title):
    """Waits for the box `title`, checks that it is the only window taken on so far, gives it
    the keys, and returns it."""
    box = viewer.wait_window(title)
    titles = watcher.pump()
    assert titles == [title], f"windows taken on by the window manager so far: {titles}"
    viewer.wait_focus(box)
    return box


@case("empty-folder")
def empty_folder_shows_only_the_error_box(h):
    # Nothing here counts: other extensions, a hidden picture, a folder and a dangling link
    # with a picture's name.
    files = h.folder(files=[("notes.txt", b"no picture", (2020, 1, 1)),
                            (".hidden.bmp", b"BM", (2020, 1, 1))])
    (files.pictures / "album.jpg").mkdir()
    os.symlink(files.pictures / "gone.bmp", files.pictures / "dangling.bmp")
    with h.session(files) as session:
        watcher = ManagedWindows(session.display_name)
        try:
            with h.run(files, session) as viewer:
                _wait_box(viewer, watcher, "Fehler")
                viewer.keys("Return")
                status = viewer.wait_exit()
                titles = watcher.pump()
                assert titles == ["Fehler"], f"windows taken on by the window manager: {titles}"
                assert status >= 0, f"the program was killed by signal {-status}"
        finally:
            watcher.close()


LEFT_OUT = 1000  # the last one listed by name is the one the scan has no room for


def _many_pictures():
    # Ordered by time in a scrambled relation to the names; the left-out one is the oldest, so
    # showing it first would betray that it was recorded.
    pictures = []
    for i in range(1001):
        minutes = -24 * 60 if i == LEFT_OUT else (i * 337 + 123) % 1000
        when = (2010, 6, 1, 0, minutes, 0)  # mktime carries the minutes over into hours, days
        pictures.append(Picture(f"pic{i:04}.bmp", 4, 3, numbered(i), when))
    return pictures


@case("too-many")
def more_than_1000_pictures_show_the_notice_then_1000(h):
    pictures = _many_pictures()
    recorded = sorted((p for i, p in enumerate(pictures) if i != LEFT_OUT),
                      key=lambda p: p.mtime[4])
    palette = Palette(pictures)

    # The count label of a run of exactly these 1000 pictures, to compare with.
    reference = h.folder(recorded)
    with h.run(reference) as viewer:
        window = viewer.wait_window()
        viewer.wait_colour(window, recorded[0].colour, palette)
        assert not viewer.visible_windows("Hinweis"), "a notice for exactly 1000 pictures"
        expected_label = _steady_count_label(viewer, window)

    files = h.folder(pictures)
    with h.session(files) as session:
        watcher = ManagedWindows(session.display_name)
        try:
            with h.run(files, session) as viewer:
                _wait_box(viewer, watcher, "Hinweis")
                viewer.keys("Return")
                window = viewer.wait_window(TITLE)
                viewer.wait_colour(window, recorded[0].colour, palette, why="(the oldest recorded)")
                titles = watcher.pump()
                assert titles == ["Hinweis", TITLE], f"windows taken on: {titles}"
                wait_for("the count label to look as in a run with exactly 1000 pictures",
                         lambda: (_count_label(viewer, window) == expected_label, "it differs"))
                viewer.activate(window)
                viewer.session.run_tool("xdotool", "key", "--delay", "2", "--repeat", "999", "Down")
                viewer.wait_colour(window, recorded[-1].colour, palette, why="(picture 1000)")
                viewer.keys("Down", "Up")
                viewer.wait_colour(window, recorded[-2].colour, palette,
                                   why="(picture 999: Down at 1000 stays)")
        finally:
            watcher.close()


def _steady_count_label(viewer, window):
    """The count label's pixels, once two looks in a row agree."""
    looks = [None]

    def probe():
        looks.append(_count_label(viewer, window))
        return looks[-1] == looks[-2], "still changing"
    wait_for("the count label to be painted", probe)
    return looks[-1]


def _count_label(viewer, window):
    """The pixels of the bottom-left corner, where the count label is."""
    g = viewer.geometry(window)
    shot = viewer.session.display.screenshot(g.x, g.y + g.height - 24, 80, 24)
    return list(shot.rgb_rows())

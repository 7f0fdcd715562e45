"""A run changes nothing: not the picture folder, not the home folder, the runtime folder or the
temporary folder it is given."""

from colours import NAMED
from fixture import Picture, listing, listing_changes
from harness import case
from viewer import Palette

PICTURES = [
    Picture("first.bmp", 64, 48, NAMED[0], (2003, 2, 1)),
    Picture("second.gif", 48, 64, NAMED[1], (2004, 2, 1)),
    Picture("third.dib", 64, 48, NAMED[2], (2006, 2, 1)),
]


@case("writes-nothing")
def a_run_writes_nothing(h):
    # The run shows every picture and the placard of an undecodable file, minimises once and
    # ends with Esc.
    files = h.folder(PICTURES, files=[("broken.jpg", b"not a picture at all", (2005, 2, 1))])
    palette = Palette(PICTURES)
    before = listing(files.watched_folders())
    with h.run(files) as viewer:
        window = viewer.wait_window()
        viewer.wait_colour(window, PICTURES[0].colour, palette)
        viewer.activate(window)
        viewer.keys("Down")
        viewer.wait_colour(window, PICTURES[1].colour, palette)
        viewer.keys("Down", "Down")  # past the placard of broken.jpg
        viewer.wait_colour(window, PICTURES[2].colour, palette)
        viewer.session.run_tool("xdotool", "windowminimize", str(window))
        viewer.wait_colour(window, PICTURES[0].colour, palette, why="after minimising")
        viewer.wait_maximised(window, viewer.session.work_area())
        viewer.activate(window)
        viewer.keys("Escape")
        status = viewer.wait_exit()
        assert status == 0, f"ended with status {status}"
        changes = listing_changes(before, listing(files.watched_folders()))
        assert not changes, "the run changed files:\n" + "\n".join(changes)

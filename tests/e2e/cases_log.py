"""What a developer can ask the program to write: with QT_LOGGING_RULES turning the program's
categories on, one line at start with the display platform and the session bus, and one line
for every placard with the loader's reason. By default nothing is written (cases_writes_nothing)."""

import re

from colours import NAMED
from fixture import Picture
from harness import case
from viewer import Palette
from xsession import wait_for

PICTURES = [Picture("first.bmp", 64, 48, NAMED[0], (2003, 2, 1))]
START = re.compile(r'lumenkranz\.start: display platform "xcb" \(DISPLAY is set\), '
                   r'session bus "disabled:"')


@case("log-on-request")
def the_start_and_each_placards_reason_are_written_on_request(h):
    files = h.folder(PICTURES, files=[("broken.jpg", b"not a picture at all", (2005, 2, 1))])
    placard = f'lumenkranz.picture: placard for picture 2 "{files.pictures / "broken.jpg"}": '
    palette = Palette(PICTURES)
    with h.session(files) as session:
        env = files.program_env(session)
        env["QT_LOGGING_RULES"] = "lumenkranz.*=true"
        with h.run(files, session, env=env) as viewer:
            def printed():
                return viewer.process.stderr_path.read_text(errors="replace").splitlines()

            window = viewer.wait_window()
            viewer.wait_colour(window, PICTURES[0].colour, palette)
            assert not any(line.startswith("lumenkranz.picture") for line in printed()), \
                f"a shown picture was logged: {printed()}"
            viewer.activate(window)
            viewer.keys("Down")  # to broken.jpg, which gets the placard
            wait_for("the placard's line", lambda: (
                any(line.startswith(placard) for line in printed()), printed()))
            viewer.keys("Escape")
            assert viewer.wait_exit() == 0
            lines = printed()
            assert lines and START.fullmatch(lines[0]), f"no start line first: {lines}"
            placards = lines[1:]
            # Every layout shows the picture again, so the same line may come more than once.
            assert placards and set(placards) == {placards[0]}, f"after the start: {placards}"
            assert placards[0].startswith(placard), placards[0]
            assert "not a BMP, JPEG or GIF file" in placards[0], placards[0]

"""Colours on a display with a profile of its own, published on the root window as colour daemons
do: an untagged picture is converted from sRGB to the display's colours, and a picture whose
embedded profile is the display's is shown as it is."""

from pathlib import Path

from fixture import Picture
from harness import case
from pictures import bmp_with_profile_bytes
from viewer import close_to
from xsession import wait_for

# sRGB with its red and green primaries swapped (Debian colord-data).
SWAPPED = Path("/usr/share/color/icc/colord/SwappedRedAndGreen.icc")
RED = (230, 20, 20)
UNTAGGED = Picture("untagged.bmp", 64, 48, RED, (2011, 5, 1))


@case("display-profile")
def pictures_are_shown_in_the_colours_of_the_displays_profile(h):
    assert SWAPPED.is_file(), f"no test profile {SWAPPED} (Debian colord-data)"
    icc = SWAPPED.read_bytes()
    tagged = ("tagged.bmp", bmp_with_profile_bytes(64, 48, RED, icc), (2012, 5, 1))
    files = h.folder([UNTAGGED], files=[tagged])
    with h.session(files) as session:
        session.display.set_root_bytes("_ICC_PROFILE", icc)
        with h.run(files, session) as viewer:
            window = viewer.wait_window()
            # sRGB red takes the green of a display whose red and green are swapped.
            converted = (RED[1], RED[0], RED[2])

            def shows(colour):
                def probe():
                    seen = viewer.colour_at(window, 120, 120)
                    return close_to(seen, colour, tolerance=12), f"{seen}"
                return probe
            wait_for(f"the untagged red shown as {converted}", shows(converted))
            viewer.activate(window)
            viewer.keys("Down")
            wait_for(f"the tagged picture shown as it is, {RED}", shows(RED))

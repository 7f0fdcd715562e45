"""The scroll bar's keys and mouse buttons on a real X server, and the keys of the button "Ende":
Right and Left step like Down and Up; a press on the track moves one picture whatever the button
and modifiers, and only the left button drags the thumb; the keypad's Enter presses "Ende".
Separate presses sent back to back each move a picture, while the repeats of a held key that wait
behind a slow display move it once."""

import contextlib
import time

from colours import NAMED, numbered
from fixture import Picture
from harness import case
from viewer import SAMPLE, Palette, close_to
from xtest import Keyboard

FIVE = [Picture(f"p{i}.bmp", 64, 48, NAMED[i], (2010 + i, 6, 1)) for i in range(5)]

# (keys pressed, picture shown afterwards). A key that must do nothing at an end is followed by
# one that moves, so the result shows whether the first one moved.
ARROW_STEPS = [
    (["Right"], 2),
    (["Right", "Right"], 4),
    (["Left"], 3),
    (["Left", "Left", "Left"], 1),
    (["Left", "Right"], 2),   # Left at the first stays
    (["Down", "Right", "Right", "Right"], 5),
    (["Right", "Up"], 4),     # Right at the last stays
]


@case("scrollbar-arrow-keys")
def right_and_down_step_forward_left_and_up_back(h):
    files = h.folder(FIVE)
    palette = Palette(FIVE)
    with h.run(files) as viewer:
        window = viewer.wait_window()
        viewer.wait_colour(window, FIVE[0].colour, palette)
        viewer.activate(window)
        for keys, shown in ARROW_STEPS:
            viewer.keys(*keys)
            viewer.wait_colour(window, FIVE[shown - 1].colour, palette,
                               why=f"(picture {shown}) after {' '.join(keys)}")


@case("scrollbar-track-buttons")
def a_press_on_the_track_moves_one_picture_whatever_the_button(h):
    files = h.folder(FIVE)
    palette = Palette(FIVE)
    with h.run(files) as viewer:
        window = viewer.wait_window()
        viewer.wait_maximised(window, viewer.session.work_area())
        viewer.wait_colour(window, FIVE[0].colour, palette)
        viewer.activate(window)
        g = viewer.geometry(window)
        x = g.x + 8
        low = g.y + g.height - 60  # on the track, above the down arrow and the count label
        high = g.y + 16 + 17 + 4   # right below the up arrow
        thumb_at_first = high + 2  # at picture 1 the thumb starts right below the up arrow

        def mouse(*args):
            viewer.session.run_tool("xdotool", *args)
        # (what is done, picture shown afterwards); an absolute jump would go to picture 5 low
        # on the track and to picture 1 high on it.
        steps = [
            ("a middle click low on the track", [("mousemove", x, low), ("click", 2)], 2),
            ("a Shift+click low on the track",
             [("keydown", "shift"), ("click", 1), ("keyup", "shift")], 3),
            ("a Shift+middle click low on the track",
             [("keydown", "shift"), ("click", 2), ("keyup", "shift")], 4),
            ("a middle click high on the track", [("mousemove", x, high), ("click", 2)], 3),
            ("a click high on the track", [("click", 1)], 2),
            ("a Shift+click high on the track",
             [("keydown", "shift"), ("click", 1), ("keyup", "shift")], 1),
            ("a middle-button drag from the thumb down the track",
             [("mousemove", x, thumb_at_first), ("mousedown", 2), ("mousemove", x, low),
              ("mousemove", x, low + 10), ("mouseup", 2)], 1),
            ("Down after it", [("key", "Down")], 2),
        ]
        for what, actions, shown in steps:
            for action in actions:
                mouse(*(str(word) for word in action))
            time.sleep(0.3)  # a jump or a second step would be on the screen by now
            viewer.wait_colour(window, FIVE[shown - 1].colour, palette,
                               why=f"(picture {shown}) after {what}")


@case("keypad-enter")
def the_keypad_enter_presses_ende(h):
    files = h.folder(FIVE[:2])
    palette = Palette(FIVE[:2])
    with h.run(files) as viewer:
        window = viewer.wait_window()
        viewer.wait_colour(window, FIVE[0].colour, palette)
        viewer.activate(window)
        viewer.keys("Tab", "KP_Enter")
        status = viewer.wait_exit()
        assert status == 0, f"ended with status {status}"


MANY = [Picture(f"m{i:02}.bmp", 64, 48, numbered(7 * i + 3),
                (2001 + i // 12, 1 + i % 12, 4)) for i in range(60)]
# A screen this large makes each display slow (the picture is enlarged to fill it), so that key
# presses wait in the queue behind it.
SLOW_SCREEN = {"width": 4000, "height": 3000}


def _picture_at(viewer, window):
    """The number of the picture shown, or None."""
    colour = viewer.colour_at(window, *SAMPLE)
    for i, picture in enumerate(MANY):
        if close_to(colour, picture.colour):
            return i + 1
    return None


@contextlib.contextmanager
def _many_shown(h, screen):
    """The program over MANY on a screen of its own, showing the first picture with the keyboard
    focus: (viewer, window, palette, keyboard)."""
    files = h.folder(MANY)
    palette = Palette(MANY)
    with h.session(files, **screen) as session, h.run(files, session) as viewer:
        window = viewer.wait_window()
        viewer.wait_colour(window, MANY[0].colour, palette)
        viewer.activate(window)
        with Keyboard(session.display_name) as keyboard:
            yield viewer, window, palette, keyboard


def _back_to_back_presses_each_move_a_picture(h, screen):
    with _many_shown(h, screen) as (viewer, window, palette, keyboard):
        for key, shown in (("Down", 5), ("Up", 1), ("Right", 5), ("Left", 1)):
            keyboard.taps(key, 4)
            viewer.wait_colour(window, MANY[shown - 1].colour, palette,
                               why=f"(picture {shown}) after four {key} presses back to back")
            time.sleep(0.5)  # a press handled late would be on the screen by now
            viewer.wait_colour(window, MANY[shown - 1].colour, palette,
                               why=f"(picture {shown}, still) after four {key} presses")


@case("separate-presses")
def four_presses_back_to_back_move_four_pictures(h):
    _back_to_back_presses_each_move_a_picture(h, {})


@case("separate-presses-slow-display")
def four_presses_back_to_back_behind_a_slow_display_move_four_pictures(h):
    _back_to_back_presses_each_move_a_picture(h, SLOW_SCREEN)


REPEAT_DELAY_MS, REPEATS_PER_SECOND, HOLD_SECONDS = 250, 100, 1.2


@case("held-key-slow-display")
def a_held_key_never_runs_ahead_of_a_slow_display(h):
    with _many_shown(h, SLOW_SCREEN) as (viewer, window, _palette, keyboard):
        with keyboard.auto_repeat(REPEAT_DELAY_MS, REPEATS_PER_SECOND):
            keyboard.press("Down")
            time.sleep(HOLD_SECONDS)
            keyboard.release("Down")
            at_release = _picture_at(viewer, window)
        settled = []
        deadline = time.monotonic() + 4
        while time.monotonic() < deadline:
            settled.append(_picture_at(viewer, window))
            time.sleep(0.02)
        repeats = (HOLD_SECONDS - REPEAT_DELAY_MS / 1000) * REPEATS_PER_SECOND
        assert at_release is not None and 3 <= at_release < len(MANY), (
            f"picture {at_release} at the release: the held key's repeats should have moved "
            "the picture, without reaching the last")
        assert at_release - 1 < repeats / 2, (
            f"{at_release - 1} moves for about {repeats:.0f} repeats: the display kept up with "
            "the repeat, so nothing waited behind it")
        # After the picture on the screen at the release may come: the one displayed but not yet
        # drawn, the one under way, and one move for all the repeats that waited behind it.
        final = settled[-1]
        assert final is not None and at_release <= final <= at_release + 3, (
            f"picture {at_release} at the release, then {sorted(set(settled) - {None})}: "
            "the pictures ran behind the key")

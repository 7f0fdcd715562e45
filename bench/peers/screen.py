"""The virtual screen all viewers run on, one after the other: the end-to-end tests' X session
(Xvfb and openbox) at 1920x1080x24 without a reserved panel, an environment for the viewers
whose home and runtime folders are temporary, and screenshots of what the screen shows."""

from png import write_png
from xsession import XSession

from pictures import SCREEN_H, SCREEN_W

CENTRE_BOX = 64


class BenchScreen(XSession):
    def __init__(self, work_dir):
        super().__init__(work_dir, SCREEN_W, SCREEN_H, bottom_margin=0)
        self.home = self.work_dir / "home"
        self.runtime = self.work_dir / "runtime"

    def viewer_env(self):
        """The viewers' environment: this display, and a home and runtime folder of their own,
        so that no setting or cache of the user's changes what they do."""
        self.home.mkdir(exist_ok=True)
        self.runtime.mkdir(mode=0o700, exist_ok=True)
        env = self.tool_env()
        env.update(HOME=str(self.home), XDG_RUNTIME_DIR=str(self.runtime),
                   XDG_CONFIG_HOME=str(self.home / ".config"),
                   XDG_CACHE_HOME=str(self.home / ".cache"),
                   XDG_DATA_HOME=str(self.home / ".local/share"))
        return env

    def centre_colour(self, save_as=None):
        """Mean colour of a box at the screen's centre; the whole screen is also saved as a PNG
        file when `save_as` is given."""
        if save_as:
            write_png(save_as, self.display.screenshot(0, 0, self.width, self.height))
        left, top = (self.width - CENTRE_BOX) // 2, (self.height - CENTRE_BOX) // 2
        shot = self.display.screenshot(left, top, CENTRE_BOX, CENTRE_BOX)
        box = [shot.pixel(x, y) for y in range(top, top + CENTRE_BOX)
               for x in range(left, left + CENTRE_BOX)]
        return tuple(sum(p[c] for p in box) / len(box) for c in range(3))

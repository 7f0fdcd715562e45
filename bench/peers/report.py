"""The report of a run: the table of medians and ratios, the held-key table, the list of
pictures, and bench/RESULTS.md around them."""

import os
import statistics
import subprocess
from pathlib import Path

from folders import (HELD_COUNT, HELD_H, HELD_W, LARGE_PICTURES, SMALL_H, SMALL_W, STARTUP_COUNT,
                     fmt_time)
from pictures import FIT_H, FIT_W, SCREEN_H, SCREEN_W
from sweeps import (DISPLAY_PRESSES, HOLD_MS, HOLD_SETTLE_MS, KEYS_GAP_MS, KEYS_SETTLE_MS,
                    REPEAT_DELAY_MS, REPEAT_RATE, STARTUP_SETTLE_MS)

# The goals, as ratios that Lumenkranz's median must not exceed.
KEYS_TO_PEER, KEYS_TO_FLOOR, STARTUP_TO_PEER, MEMORY_TO_PEER = 0.5, 1.2, 1.0, 0.5
LARGE_TO_PEER = 1.0
HELD_TO_PEER, HELD_IN_DISPLAYS = 1.0, 2.0


def median(values):
    return statistics.median(values) if values else None


def fmt(value, unit=""):
    if value is None:
        return "–"
    return f"{value:.0f}{unit}" if abs(value) >= 10 else f"{value:.1f}{unit}"


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def fmt_ratio(value, goal=None):
    if value is None:
        return "–"
    text = f"{value:.2f}"
    if goal is not None:
        text += " ✓" if value <= goal else " ✗"
    return text


def cpu_description():
    model, cores = "unknown CPU", 0
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name") and model == "unknown CPU":
                model = line.split(":", 1)[1].strip()
            elif line.startswith("processor"):
                cores += 1
    except OSError:
        pass
    return f"{model}, {cores} logical cores"


def tool_version(cmd):
    try:
        done = subprocess.run(cmd, capture_output=True, text=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        return "?"
    text = (done.stdout + done.stderr).strip().splitlines()
    return text[0] if text else "?"


class _Table:
    """Rows of per-viewer medians with the better peer and Lumenkranz's ratios to it."""

    def __init__(self, names, out):
        self.names, self.out = names, out
        self.peers = [n for n in names if n != "Lumenkranz"]
        self.lk = "Lumenkranz" in names

    def best_peer(self, per_viewer):
        values = [(per_viewer[n], n) for n in self.peers if per_viewer.get(n) is not None]
        return min(values) if values else (None, None)

    def row(self, label, per_viewer, peer_goal=None, extra=(), to_peer=None):
        """One row; extra: the further cells; to_peer: the peer ratio when it is not that of
        the medians."""
        peer_value, _ = self.best_peer(per_viewer)
        if to_peer is None:
            to_peer = ratio(per_viewer.get("Lumenkranz"), peer_value)
        cells = ([label] + [fmt(per_viewer.get(n)) for n in self.names]
                 + [fmt(peer_value), fmt_ratio(to_peer, peer_goal) if self.lk else "–"]
                 + list(extra))
        self.out("| " + " | ".join(cells) + " |")


def _per_picture(presses):
    """Median latency of the presses that landed on each picture, by picture index."""
    landed = {}
    for latency, index in presses:
        landed.setdefault(index, []).append(latency)
    return {index: median(values) for index, values in landed.items()}


def _picture_ratio(numerators, denominators):
    return median([numerators[i] / denominators[i] for i in numerators if denominators.get(i)])


def _press_medians(table, presses):
    """Each viewer's median over `presses` (latency, picture index) and its median on each
    picture, and Lumenkranz's ratio to the faster peer: the median of its pictures' own ratios."""
    medians = {n: median([latency for latency, _ in p]) for n, p in presses.items()}
    pictures = {n: _per_picture(p) for n, p in presses.items()}
    _, peer = table.best_peer(medians)
    lk_pictures = pictures.get("Lumenkranz")
    to_peer = _picture_ratio(lk_pictures, pictures[peer]) if lk_pictures and peer else None
    return medians, pictures, to_peer


def _key_rows(table, folders, results, plot_rows):
    names = table.names
    for key, label in (("A", "large real photos"), ("B", "generated 6000x4000")):
        entries = folders[key]["entries"]
        floors = {i: e["djpeg_scaled"] for i, e in enumerate(entries)}
        progressive = {i for i, e in enumerate(entries) if e["info"][2]}
        # Baseline and progressive files differ threefold in decoding time, so a median over all
        # presses falls between the two; their own rows give medians that mean something.
        subsets = [("forward", "next picture", lambda i: True),
                   ("forward", "next picture, baseline files", lambda i: i not in progressive),
                   ("forward", "next picture, progressive files", lambda i: i in progressive),
                   ("back", "back to a picture shown", lambda i: True)]
        for kind, text, wanted in subsets:
            presses = {n: [(lat, i) for lat, i in results[n][key][kind] if wanted(i)]
                       for n in names}
            presses = {n: p for n, p in presses.items() if p}
            if not presses:
                continue
            medians, pictures, to_peer = _press_medians(table, presses)
            lk_pictures = pictures.get("Lumenkranz")
            to_floor = _picture_ratio(lk_pictures, floors) if lk_pictures else None
            extra = ["", ""]
            if kind == "forward":
                # the floor of the same presses: djpeg's time for each picture they landed on
                landed = next(iter(presses.values()))
                floor = median([floors[i] for _, i in landed])
                extra = [fmt(floor), fmt_ratio(to_floor, KEYS_TO_FLOOR) if table.lk else ""]
            table.row(f"key-to-paint, {label}, {text} (ms)", medians,
                      KEYS_TO_PEER if kind == "forward" else None, extra, to_peer)
            if text == "next picture":
                for e_index, e in enumerate(entries):
                    e["keys"] = {n: pictures[n].get(e_index) for n in pictures}
            elif kind == "forward":
                plot_rows.append((f"keys {key} {text.rsplit(' ', 2)[1]}", medians, floor))


def _large_rows(table, folders, results):
    """The large BMP and GIF pictures of folder L: all the "next" presses that landed on them,
    and each picture's own."""
    names = table.names
    entries = folders["L"]["entries"]
    presses = {n: results[n]["L"]["forward"] for n in names if results[n]["L"]["forward"]}
    if not presses:
        return
    medians, pictures, to_peer = _press_medians(table, presses)
    table.row("key-to-paint, large BMP and GIF, next picture (ms)", medians, LARGE_TO_PEER,
              ["", ""], to_peer)
    for index, e in enumerate(entries):
        e["keys"] = {n: pictures[n].get(index) for n in pictures}
        if index > 0:
            w, h = e["size"]
            table.row(f"key-to-paint, {e['path'].suffix[1:].upper()} {w}x{h} (ms)", e["keys"],
                      LARGE_TO_PEER, ["", ""])


def _startup_and_memory_rows(table, folders, results, plot_rows):
    names = table.names
    for key, label in (("C", f"{STARTUP_COUNT} pictures"), ("A", "large real photos"),
                       ("B", "generated 6000x4000")):
        start = {n: median(results[n][key]["startup"]) for n in names
                 if results[n][key]["startup"]}
        table.row(f"startup to first paint, {label} (ms)", start,
                  STARTUP_TO_PEER if key == "C" else None, ["", ""])
        if key == "C":
            plot_rows.append(("startup C", start, None))
    for key, label in (("A", "largest real photo"), ("B", "generated 6000x4000")):
        mem = {n: median(results[n][key]["hwm"]) / 1024 for n in names if results[n][key]["hwm"]}
        # djpeg's own peak for the same picture at the same scale
        floor = folders[key]["entries"][0]["djpeg_scaled_kib"]
        lk_mem = mem.get("Lumenkranz")
        to_floor = ratio(lk_mem, floor / 1024) if floor else None
        table.row(f"peak resident memory, {label} (MiB)", mem, MEMORY_TO_PEER,
                  [fmt(floor / 1024) if floor else "", fmt_ratio(to_floor) if table.lk else ""])
        plot_rows.append((f"memory {key}", mem, None))


def _held_table(names, folders, results, out, plot_rows):
    held = {n: median(results[n]["H"]["held"]) for n in names if results[n]["H"]["held"]}
    display = {n: median([lat for lat, _ in results[n]["H"]["display"]]) for n in names
               if results[n]["H"]["display"]}
    in_displays = {n: ratio(held.get(n), display.get(n)) for n in names}
    in_displays = {n: v for n, v in in_displays.items() if v is not None}
    table = _Table(names, out)
    out("| held key (median) | " + " | ".join(names)
        + " | better peer | Lumenkranz / peer | Lumenkranz / 2 displays |")
    out("|---|" + "---|" * (len(names) + 3))
    lk_displays = in_displays.get("Lumenkranz")
    table.row("release to the last change of the screen (ms)", held, HELD_TO_PEER,
              [fmt_ratio(ratio(lk_displays, HELD_IN_DISPLAYS), 1.0) if lk_displays else "–"])
    table.row("one display of those pictures, \"next\" pressed once (ms)", display, None, [""])
    out("| release to the last change, in that viewer's own displays | "
        + " | ".join(fmt_ratio(in_displays.get(n)) for n in names) + " | | | |")
    floor = median([e["djpeg_scaled"] for e in folders["H"]["entries"] if "djpeg_scaled" in e])
    peer_held, _ = table.best_peer(held)
    lk_display = display.get("Lumenkranz")
    goals = [v for v in (peer_held, lk_display and HELD_IN_DISPLAYS * lk_display) if v]
    out("")
    if goals and "Lumenkranz" in held:
        out(f"Lumenkranz's goal in this run: ≤ {fmt(min(goals))} ms after the release "
            f"(measured: {fmt(held['Lumenkranz'])} ms).")
        out("")
    out(f"Held key: in a folder of {HELD_COUNT} progressive {HELD_W}x{HELD_H} q90 JPEGs "
        "(generated), each viewer started afresh on the first picture; its \"next\" key held "
        f"down for {HOLD_MS / 1000:.0f} s with the X server's auto-repeat at a desktop's rate "
        f"(first repeat after {REPEAT_DELAY_MS} ms, then {REPEAT_RATE} a second: about "
        f"{1 + (HOLD_MS - REPEAT_DELAY_MS) * REPEAT_RATE // 1000} presses, more than the "
        f"pictures after the first), then released; the figure is the time from the release "
        f"to the last damage of the screen before {HOLD_SETTLE_MS} ms of quiet in which the "
        "viewer was idle too (under a tenth of that in processor time: a viewer working off the "
        "presses may not paint for seconds), 0 if nothing changed after the release. "
        "Lumenkranz and nsxiv stop at the last picture, feh wraps around to the first. One "
        "display: on another fresh start, "
        f"{DISPLAY_PRESSES} single \"next\" presses, each to a picture not shown before "
        f"(`djpeg -scale M/8` of those pictures: {fmt(floor)} ms). Goals: Lumenkranz's figure "
        f"≤ {HELD_TO_PEER:g} × the better peer's and ≤ {HELD_IN_DISPLAYS:g} of its own displays "
        "(the one running at the release and one for the presses that waited).")
    plot_rows.append(("held release", held, None))
    plot_rows.append(("held display", display, None))


def build_report(viewers, folders, results, args, notes, started, elapsed):
    names = [v.name for v in viewers]
    lines = []
    out = lines.append

    out(f"Date: {started.strftime('%Y-%m-%d %H:%M')} (run took {elapsed / 60:.1f} min)  ")
    out(f"Machine: {cpu_description()}, {os.cpu_count()} usable; load average {args.load} at the "
        f"start, {args.load_end} at the end  ")
    out(f"Screen: Xvfb {SCREEN_W}x{SCREEN_H}x24 with openbox, fit area {FIT_W}x{FIT_H}  ")
    out(f"Command: `{args.command}`  ")
    out("Versions: " + "; ".join(args.versions))
    out("")
    if args.quick:
        out("A quick run (`--quick`): fewer sweeps, starts and holds than a full run, so the "
            "medians rest on fewer samples.")
        out("")

    table = _Table(names, out)
    out("| measure (median) | " + " | ".join(names) + " | faster/leaner peer | Lumenkranz / peer "
        "| djpeg M/8 floor | Lumenkranz / floor |")
    out("|---|" + "---|" * (len(names) + 4))
    plot_rows = []
    _key_rows(table, folders, results, plot_rows)
    _large_rows(table, folders, results)
    _startup_and_memory_rows(table, folders, results, plot_rows)
    out("")
    out(f"Goals: key-to-paint ≤ {KEYS_TO_PEER} × the faster peer and ≤ {KEYS_TO_FLOOR} × the "
        f"djpeg floor; on the large BMP and GIF pictures ≤ {LARGE_TO_PEER} × the faster peer; "
        f"startup ≤ {STARTUP_TO_PEER} × the faster peer; peak memory ≤ "
        f"{MEMORY_TO_PEER} × the leaner peer (✓ met, ✗ not met). The floor of a key row is the "
        "median of `djpeg -scale M/8` over the pictures the presses landed on; that of a memory "
        "row is djpeg's peak resident memory for the same picture at that scale. The ratios of "
        "the key rows are medians over the pictures of each picture's own ratio (Lumenkranz's "
        "median on that picture against the faster peer's, or against djpeg's time for it), "
        "since the pictures' times differ tenfold; the other ratios are those of the medians.")
    out("")
    _held_table(names, folders, results, out, plot_rows)
    out("")

    failures = [(n, k, results[n][k]["failed"]) for n in names for k in "ABCHL"
                if results[n][k]["failed"]]
    failures += [(v.name, "all", v.missing) for v in viewers if v.missing]
    if failures:
        out("Not measured: " + "; ".join(f"{n} on {k}: {m}" for n, k, m in failures))
        out("")

    counts = []
    for v in viewers:
        if v.missing:
            continue
        for k in ("A", "B", "L"):
            r = results[v.name][k]
            counts.append(f"{v.name}/{k} {len(r['forward'])} next + {len(r['back'])} back "
                          f"presses, {len(r['startup'])} starts")
        counts.append(f"{v.name}/C {len(results[v.name]['C']['startup'])} starts")
        h = results[v.name]["H"]
        counts.append(f"{v.name}/H {len(h['held'])} holds + {len(h['display'])} single presses")
    if counts:
        out("Samples: " + "; ".join(counts) + ".")
        out("")

    _pictures_list(names, folders, results, args, out)
    if notes:
        out("")
        out("Notes from the run:")
        out("")
        for n in notes:
            out(f"- {n}")
    return "\n".join(lines), plot_rows


def _pictures_list(names, folders, results, args, out):
    out(f"Pictures, in the order shown (djpeg: medians of {2 * args.djpeg_repeats} runs, half "
        "before and half after the viewers ran; M/8 the scale for the fit area; then each "
        "viewer's median over the \"next\" presses that landed on the picture, in ms):")
    out("")
    out("| folder | file | bytes | size | progressive | M/8 | djpeg M/8 (ms) | djpeg full (ms) | "
        + " | ".join(f"{n} next" for n in names) + " |")
    out("|---|---|---|---|---|---|---|---|" + "---|" * len(names))
    for key in ("A", "B"):
        for e in folders[key]["entries"]:
            w, h, progressive, _ = e["info"]
            name = str(e["source"]) if e["source"] else e["path"].name
            if e.get("again"):
                name += " (again, a copy under a new name)"
            keys = e.get("keys", {})
            out(f"| {key} | {name} | {e['path'].stat().st_size} | {w}x{h} | "
                f"{'yes' if progressive else 'no'} | {e['m']}/8 | {fmt(e['djpeg_scaled'])} | "
                f"{fmt(e['djpeg_full'])} | " + " | ".join(fmt(keys.get(n)) for n in names) + " |")
    for e in folders["L"]["entries"]:
        w, h = e["size"]
        keys = e.get("keys", {})
        out(f"| L | {e['path'].name} | {e['path'].stat().st_size} | {w}x{h} | – | – | – | – | "
            + " | ".join(fmt(keys.get(n)) for n in names) + " |")
    out("")
    c = folders["C"]
    out(f"Folder C: {len(c['files'])} pictures; oldest (shown first) {c['files'][0].name} "
        f"({c['first']['source']}), {fmt_time(c['times'][0])}; then {c['files'][1].name} "
        f"{fmt_time(c['times'][1])} … {c['files'][-1].name} {fmt_time(c['times'][-1])} "
        f"({SMALL_W}x{SMALL_H} generated JPEGs).")
    checks = [f"{n}: {results[n]['B']['check']}" for n in names if results[n]["B"]["check"]]
    if checks:
        out("")
        out("Screenshot check in B after the last \"next\" press: " + "; ".join(checks) + ".")


def write_results(report, path):
    text = [
        "# Lumenkranz against feh and nsxiv", "",
        "Made by `bench/compare-peers` (`make bench-peers`); the plot is [peers.png](peers.png).",
        "",
        "How it measures, all in one run on one Xvfb 1920x1080x24 with openbox, HOME a temporary "
        "folder, with the project's meter `paint_meter` (bench/latency: paints seen as damage "
        "to the root window, keys sent through XTEST):", "",
        "- The viewers run full-screen on the same folders: `Lumenkranz` copied into the folder, "
        "`feh -F --sort mtime --reverse .` and `nsxiv -f .`; all three show the pictures oldest "
        "first.",
        "- Key-to-paint: from the key event to the last screen damage of the response "
        f"(settle {KEYS_SETTLE_MS} ms, gap {KEYS_GAP_MS} ms). Each sweep starts the viewer "
        "afresh and presses \"next\" (Down, Right, n) from the first picture to the last, so "
        "that every press shows a file the process has not shown before, then \"back\" (Up, "
        "Left, p) to the first. Folder A is the largest JPEGs of Debian's desktop backgrounds, "
        "the largest first and a copy of it last; folder B generated 6000x4000 q90 JPEGs "
        "(gradients and noise), baseline and progressive; folder L a small BMP, shown at "
        "startup, then large valid BMP and GIF pictures of bands of colour ("
        + ", ".join(f"{w}x{h} {name.rsplit('.', 1)[1].upper()}" for name, (w, h) in LARGE_PICTURES)
        + ", made by the project's lk_make_large_pictures), \"next\" only.",
        f"- Startup (settle {STARTUP_SETTLE_MS} ms): from the fork of the viewer to the last "
        f"damage of the first paint, in a folder of {STARTUP_COUNT} pictures whose oldest, shown "
        "first, is the largest photo.",
        "- Peak memory: VmHWM of the viewer process once it has painted the first picture of "
        "folder A (the largest photo) or B.",
        "- Floor: `djpeg -scale M/8 -outfile /dev/null`, M the smallest whose output is not below "
        f"the picture's fitted size in the {FIT_W}x{FIT_H} fit area; also full-scale `djpeg`.",
        "- Held key: see below the second table.",
        "- The viewers take turns sweep by sweep, start by start and hold by hold; djpeg runs "
        "before and after them.",
        "", report, ""]
    Path(path).write_text("\n".join(text))

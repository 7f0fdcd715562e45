"""bench/peers.png: bars of the report's medians, drawn by gnuplot."""

import subprocess

_LABELS = {"keys A baseline": "photos, baseline", "keys A progressive": "photos, progr.",
           "keys B baseline": "6000x4000, base.", "keys B progressive": "6000x4000, progr.",
           "startup C": "1000 pictures", "memory A": "largest photo", "memory B": "6000x4000",
           "held release": "after release", "held display": "one display"}


def write_plot(plot_rows, names, png, work):
    """Four panels: key-to-paint (with the djpeg floor), startup, peak memory, held key."""
    # title, rows, with the djpeg floor, left edge and width (the key panel has the most bars)
    panels = [("key-to-paint, next picture (ms)", "keys", True, 0.0, 0.44),
              ("startup to first paint (ms)", "startup", False, 0.44, 0.15),
              ("peak resident memory (MiB)", "memory", False, 0.59, 0.2),
              ("held key, 4000x3000 progr. (ms)", "held", False, 0.79, 0.21)]
    script = ["set terminal pngcairo size 2100,560 font 'DejaVu Sans,11'", f"set output '{png}'",
              "set multiplot title 'Lumenkranz, feh and nsxiv on Xvfb 1920x1080 (medians)'",
              "set style data histograms", "set style histogram clustered gap 1",
              "set style fill solid 0.85 border -1", "set boxwidth 0.9", "set grid ytics",
              "set yrange [0:*]", "set key top left", "set xtics nomirror",
              "set offsets 0, 0, graph 0.3, 0"]
    for i, (title, prefix, with_floor, left, width) in enumerate(panels):
        rows = [r for r in plot_rows if r[0].startswith(prefix)]
        columns = names + (["djpeg M/8"] if with_floor else [])
        data = work / f"plot{i}.dat"
        with open(data, "w") as f:
            f.write("label " + " ".join(f'"{c}"' for c in columns) + "\n")
            for key, per_viewer, floor in rows:
                values = [per_viewer.get(n) for n in names] + ([floor] if with_floor else [])
                f.write(f'"{_LABELS[key]}" '
                        + " ".join("NaN" if v is None else f"{v:.1f}" for v in values) + "\n")
        script += [f"set origin {left}, 0", f"set size {width}, 0.95", f"set title '{title}'"]
        plots = [f"'{data}' using {j + 2}:xtic(1) title columnheader({j + 2})"
                 for j in range(len(columns))]
        script.append("plot " + ", ".join(plots))
    script.append("unset multiplot")
    done = subprocess.run(["gnuplot"], input="\n".join(script) + "\n", capture_output=True,
                          text=True, timeout=60)
    if done.returncode != 0:
        raise RuntimeError("gnuplot failed: " + done.stderr.strip())

"""Summary of bench/side_by_side.sh: medians per job and side, and the median
of the per-round ratios ours/theirs (a re-import is paired with that round's
unzip)."""
import os
import statistics
import sys

results, ours_zip, theirs_zip, set_name, summary = sys.argv[1:6]
runs = {}  # (name, side) -> {round: (wall, cpu, rss)}
for line in open(results):
    name, side, rnd, wall, cpu, rss = line.split()
    runs.setdefault((name, side), {})[rnd] = (float(wall), float(cpu), int(rss))

PARTNER = {"reimport": "import"}
print(f"set '{set_name}': {summary}")
print(f"{'job':9} {'ours s':>8} {'theirs s':>8} {'ratio':>6} {'ours cpu':>9} {'theirs cpu':>10}"
      f" {'ours MB':>8} {'theirs MB':>9}")
for name in ["export", "import", "reimport", "size", "report"]:
    ours = runs.get((name, "ours"), {})
    theirs = runs.get((PARTNER.get(name, name), "theirs"), {})
    rounds = sorted(set(ours) & set(theirs))
    if not rounds:
        continue
    ratio = statistics.median(ours[r][0] / max(theirs[r][0], 0.001) for r in rounds)
    med = lambda side, i: statistics.median(side[r][i] for r in rounds)
    peak = lambda side: max(side[r][2] for r in rounds) / 1024
    print(f"{name:9} {med(ours, 0):8.2f} {med(theirs, 0):8.2f} {ratio:6.2f} {med(ours, 1):9.2f}"
          f" {med(theirs, 1):10.2f} {peak(ours):8.1f} {peak(theirs):9.1f}")
if os.path.exists(ours_zip) and os.path.exists(theirs_zip):
    print(f"archive size ours/zip: {os.path.getsize(ours_zip) / os.path.getsize(theirs_zip):.3f}"
          f" ({os.path.getsize(ours_zip)} / {os.path.getsize(theirs_zip)} bytes)")
print(f"rounds: {len(runs.get(('export', 'ours'), {}))}; ratio = median of per-round ours/theirs"
      f" wall times; cpu = user + system seconds; MB = peak resident memory")

#!/usr/bin/env python3
"""Writes a simulator scenario of a large relic repository whose affixes are
drawn from the game's ordinary effects (data/relic_effects.tsv), for measuring
a cleaning run over many relics that share effects.

    scripts/dev/draw_repo_scenario.py COUNT SEED OUT.json

Every relic is a free ordinary relic with one, two or three distinct effects
(weights 1 : 2 : 3, large relics being the common find), each drawn uniformly
from the ordinary list; the same COUNT and SEED always give the same file.
"""
import json
import pathlib
import random
import sys

DATA = pathlib.Path(__file__).resolve().parents[2] / "data" / "relic_effects.tsv"


def ordinary_ids():
    rows = DATA.read_text(encoding="utf-8").splitlines()[1:]
    return [int(r.split("\t")[0]) for r in rows if r.split("\t")[1] == "normal"]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    count, seed, out = int(sys.argv[1]), int(sys.argv[2]), pathlib.Path(sys.argv[3])
    ids = ordinary_ids()
    draw = random.Random(seed)
    relics = []
    for _ in range(count):
        slots = draw.choices([1, 2, 3], weights=[1, 2, 3])[0]
        relics.append(draw.sample(ids, slots))
    lines = [
        "{",
        '  "client_size": [1920, 1080],',
        '  "start_screen": "ritual",',
        '  "filter": {',
        '    "normal": true,',
        '    "deepnight": false',
        "  },",
        '  "relics": [',
    ]
    for i, affixes in enumerate(relics):
        comma = "," if i + 1 < len(relics) else ""
        lines.append(f'    {{"state": "Light", "affixes": {json.dumps(affixes)}}}{comma}')
    lines += ["  ]", "}"]
    out.write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()

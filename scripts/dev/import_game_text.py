#!/usr/bin/env python3
"""Writes the shipped vocabularies and the effect catalogue from the game's
relic effect texts (a folder of relic_effects_*.tsv and renamed_since_*.tsv,
as the game shows them, with their effect IDs).

    scripts/dev/import_game_text.py GAME_TEXT_DIR [DATA_DIR]

data/relic_effects.tsv keeps every text as the game writes it (full-width
plus and digits, the line break as "\\n") with its ID and list; the four
vocabulary files hold the same texts in the one form the recogniser's output
takes after normalisation, which is what presets and the corrector compare.
A test checks that the two agree, so edit the source, never the outputs.
"""
import pathlib
import sys

LISTS = [  # (list name, source file)
    ("normal", "relic_effects_normal.tsv"),
    ("deepnight", "relic_effects_deepnight_positive.tsv"),
    ("curse", "relic_effects_deepnight_curse.tsv"),
]


def normalise(text):
    """The recogniser-side normalisation, restricted to what the game's texts hold."""
    out = []
    for c in text.replace("\\n", ""):
        if "０" <= c <= "９":
            c = chr(ord("0") + ord(c) - ord("０"))
        c = {"＋": "+", "十": "+", "(": "【", ")": "】", ",": "，", ":": "：", ";": "；"}.get(c, c)
        if c in ' "\u3000':
            continue
        out.append(c)
    return "".join(out)


def read_rows(path, columns):
    lines = path.read_text(encoding="utf-8").splitlines()
    if not lines or lines[0].split("\t") != columns:
        sys.exit(f"{path}: expected the header {columns}")
    rows = []
    for number, line in enumerate(lines[1:], start=2):
        fields = line.split("\t")
        if len(fields) != len(columns) or not fields[0].isdigit() or not all(fields[1:]):
            sys.exit(f"{path}:{number}: malformed row")
        rows.append(fields)
    return rows


def unique(texts):
    seen = set()
    return [t for t in texts if not (t in seen or seen.add(t))]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    source = pathlib.Path(sys.argv[1])
    data = pathlib.Path(sys.argv[2]) if len(sys.argv) == 3 else pathlib.Path(__file__).resolve().parents[2] / "data"
    renamed = []
    for path in sorted(source.glob("renamed_since_*.tsv")):
        renamed += read_rows(path, ["id", "old_text", "new_text"])
    superseded = {(effect_id, old) for effect_id, old, _ in renamed}

    catalogue = []  # (id, list, game text)
    for name, file in LISTS:
        for effect_id, text in read_rows(source / file, ["id", "text"]):
            # A wording the game has since replaced is a rename, not an effect of its own.
            if (effect_id, text) not in superseded:
                catalogue.append((effect_id, name, text))
    current = {(i, t) for i, _, t in catalogue}
    for effect_id, old, new in renamed:
        if (effect_id, new) not in current:
            sys.exit(f"renamed effect {effect_id}: its new text is in no list")
        catalogue.append((effect_id, "renamed", old))

    def texts_of(*names):
        return unique(normalise(t) for _, n, t in catalogue if n in names)

    # A Deep of Night relic carries its own effects and the ordinary ones.
    vocabularies = {
        "normal.txt": texts_of("normal"),
        "normal_special.txt": [],
        "deepnight_pos.txt": unique(texts_of("deepnight") + texts_of("normal")),
        "deepnight_neg.txt": texts_of("curse"),
    }
    for name, entries in vocabularies.items():
        (data / name).write_text("".join(e + "\n" for e in entries), encoding="utf-8")
    with open(data / "relic_effects.tsv", "w", encoding="utf-8", newline="\n") as out:
        out.write("id\tlist\ttext\n")
        for effect_id, name, text in catalogue:
            out.write(f"{effect_id}\t{name}\t{text}\n")
    for name, entries in vocabularies.items():
        print(f"{name}: {len(entries)}")
    print(f"relic_effects.tsv: {len(catalogue)}")


if __name__ == "__main__":
    main()

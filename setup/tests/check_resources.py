#!/usr/bin/env python3
"""Checks the setup program's text resources: every byte valid in its code page, no
control characters, no text saved as UTF-8, CR LF after every line (the last
included), no empty line, the description's 22 lines in their order; in all nine
language tables the same keys, in the same order and without repeats, each text with
the placeholders of its English text, buttons named by their captions, and every
table but EN mostly translated."""
import os
import pathlib
import re
import sys

TABLES = {"EN": "cp1252", "ES": "cp1252", "PT": "cp1252", "IT": "cp1252", "FR": "cp1252",
          "ES-MX": "cp1252", "CA": "cp1252", "NL": "cp1252", "HR": "cp1250"}

# The shipped description's lines, in order.
DESCRIPTION_KEYS = ["Title_es", "Title_en", "Title_pt", "Title_it", "Title_fr", "Title_es-mx", "Title_ca",
                    "Title_nl", "Name", "Product", "Executable", "NameCab1", "NameCab2", "NameCab3", "Version",
                    "VersionCab1", "VersionCab2", "VersionCab3", "ShortcutPrograms", "ShortcutPrograms",
                    "ShortcutDesktop", "ShortcutQuickLaunch"]

# Texts that name a button by its caption in quotes.
QUOTED_BUTTONS = [("section_2", "button_path"), ("tooltip_next", "button_next"), ("tooltip_finish", "button_finish")]


def placeholders(text):
    return sorted(re.findall(r"\[\w+\]", text))


def looks_like_utf8(data):
    """Accented letters of a single-byte code page almost never form valid UTF-8
    sequences; a table saved as UTF-8 does throughout."""
    if all(b < 0x80 for b in data):
        return False
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def lines_of(path, codepage, errors):
    data = pathlib.Path(path).read_bytes()
    try:
        text = data.decode(codepage)
    except UnicodeDecodeError as e:
        errors.append(f"{path}: byte {e.start} (0x{data[e.start]:02X}) is not valid in {codepage}")
        return []
    if not text.endswith("\r\n"):
        errors.append(f"{path}: the last line does not end in CR LF")
    if text.replace("\r\n", "").count("\r") or text.replace("\r\n", "").count("\n"):
        errors.append(f"{path}: a line break other than CR LF")
    lines = text.split("\r\n")[:-1]
    for number, line in enumerate(lines, 1):
        if not line:
            errors.append(f"{path}: line {number} is empty")
        if any(ord(c) < 32 or ord(c) == 127 for c in line):
            errors.append(f"{path}: line {number} holds a control character")
        if "=" not in line:
            errors.append(f"{path}: line {number} has no '='")
        if looks_like_utf8(line.encode(codepage)):
            errors.append(f"{path}: line {number} looks like UTF-8, not {codepage}")
    return lines


def keys_of(path, lines, errors):
    table = {}
    for line in lines:
        key, _, value = line.partition("=")
        if key in table:
            errors.append(f"{path}: key {key} stands twice")
        table[key] = value
    return table


def check(folder):
    errors = []
    tables = {}
    for code, codepage in TABLES.items():
        path = os.path.join(folder, "languages", code + ".lang")
        tables[code] = keys_of(path, lines_of(path, codepage, errors), errors)
    reference = list(tables["EN"])
    for code, table in tables.items():
        if list(table) != reference:
            errors.append(f"{code}: keys differ from EN: {sorted(set(table) ^ set(reference))}")
        if table.get("tooltip_previus") != table.get("tooltip_next"):
            errors.append(f"{code}: tooltip_previus is not tooltip_next's text")
        for key, value in table.items():
            if value.count("[") != value.count("]"):
                errors.append(f"{code}: unbalanced placeholder brackets in {key}")
            if key in tables["EN"] and placeholders(value) != placeholders(tables["EN"][key]):
                errors.append(f"{code}: placeholders of {key} differ from EN")
        for key, button in QUOTED_BUTTONS:
            if f"'{table.get(button)}'" not in table.get(key, ""):
                errors.append(f"{code}: {key} does not quote {button}'s caption {table.get(button)!r}")
        untranslated = [key for key, value in table.items() if tables["EN"].get(key) == value]
        if code != "EN" and len(untranslated) * 2 > len(table):
            errors.append(f"{code}: most texts are still English: {untranslated}")
    description = lines_of(os.path.join(folder, "CONFIGURACION"), "cp1252", errors)
    keys = [line.partition("=")[0] for line in description]
    if keys != DESCRIPTION_KEYS:
        errors.append(f"CONFIGURACION: keys {keys} are not the shipped lines {DESCRIPTION_KEYS}")
    return errors


if __name__ == "__main__":
    problems = check(sys.argv[1])
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)

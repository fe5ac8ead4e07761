#!/usr/bin/env python3
"""The resource check must catch each kind of fault: copies of the real resources
with one fault each."""
import os
import pathlib
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_resources  # noqa: E402

RESOURCES = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")

FAULTS = [
    ("languages/ES.lang", lambda d: d.replace(b"\r\n", b"\n", 1), "other than CR LF"),
    ("languages/EN.lang", lambda d: d[:-2], "does not end in CR LF"),
    ("languages/ES.lang", lambda d: d.replace(b"Atr\xe1s", b"Atr\x81s"), "not valid in cp1252"),
    ("languages/HR.lang", lambda d: d.replace(b"Natrag", b"Natr\x83g"), "not valid in cp1250"),
    ("languages/PT.lang", lambda d: d.replace(b"button_yes=", b"button_si="), "keys differ"),
    ("languages/IT.lang", lambda d: d + b"button_no=No\r\n", "stands twice"),
    ("languages/NL.lang", lambda d: d.replace(b"tooltip_previus=Klik", b"tooltip_previus=Druk"), "tooltip_previus"),
    ("languages/CA.lang", lambda d: d.replace(b"Enrere", b"En\trere"), "control character"),
    ("languages/FR.lang", lambda d: d.replace(b"Pr\xe9c\xe9dent", "Précédent".encode("utf-8")), "looks like UTF-8"),
    ("languages/HR.lang", lambda d: d.replace(b"Zavr\x9ai", "Završi".encode("utf-8")), "looks like UTF-8"),
    ("CONFIGURACION", lambda d: d.replace(b"Gest\xe3o", "Gestão".encode("utf-8")), "looks like UTF-8"),
    ("languages/ES.lang", lambda d: d.replace(b"[name] se ha instalado", b"Se ha instalado"), "placeholders of section_7"),
    ("languages/PT.lang", lambda d: d.replace(b"computador.[line]Recomenda", b"computador. Recomenda"),
     "placeholders of section_1"),
    ("languages/IT.lang", lambda d: pathlib.Path(RESOURCES, "languages/EN.lang").read_bytes(), "still English"),
    ("languages/FR.lang", lambda d: d.replace(b"button_next=Suivant", b"button_next=Continuer"),
     "does not quote button_next"),
    ("languages/HR.lang", lambda d: d.replace(b"'Odaberi putanju'", b"'Odaberite putanju'"),
     "does not quote button_path"),
    ("CONFIGURACION", lambda d: d.replace(b"\r\nName=", b"\r\n\r\nName="), "is empty"),
    ("CONFIGURACION", lambda d: d.replace(b"Version=1.6", b"Version 1.6"), "has no '='"),
    ("CONFIGURACION", lambda d: d + b"Service=Svc,svc.exe\r\n", "not the shipped lines"),
    ("CONFIGURACION", lambda d: d.replace(b"NameCab2=", b"namecab2="), "not the shipped lines"),
]


def problems_with(name=None, change=None):
    with tempfile.TemporaryDirectory() as folder:
        shutil.copytree(RESOURCES, folder, dirs_exist_ok=True)
        if name:
            path = pathlib.Path(folder, name)
            original = path.read_bytes()
            assert change(original) != original, f"fault not applied to {name}"
            path.write_bytes(change(original))
        return check_resources.check(folder)


class CheckResourcesTest(unittest.TestCase):
    def test_shipped_resources_pass(self):
        self.assertEqual(problems_with(), [])

    def test_each_fault_is_caught(self):
        for name, change, fragment in FAULTS:
            with self.subTest(name=name, fault=fragment):
                problems = problems_with(name, change)
                self.assertTrue(any(fragment in p for p in problems), problems)


if __name__ == "__main__":
    unittest.main()

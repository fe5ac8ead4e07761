#!/usr/bin/env python3
"""Checks the sample payload cabinets: the names gcab lists, the stored sub-folders,
and MSZIP compression in every folder of each cabinet.

    check_cabinets.py GCAB CABINET_FOLDER
"""
import struct
import subprocess
import sys

EXPECTED = {
    "101.cab": ["qelvanlink.dll_", "QvDevice.dll", "qvusb.sys", "QvDevices.txt"],
    "102.cab": ["QvRuntime.dll", "QvGrid.ocx", "QvTypes.tlb_", "QtvUninstall.exe"],
    "103.cab": ["HorvaneLite.exe", "HorvaneConfig.exe", "Data\\Terminals.ini", "Reports\\Monthly.txt"],
}
MSZIP = 1
FLAG_RESERVE_PRESENT = 0x0004


def folder_compressions(data):
    """The compression type of each CFFOLDER entry (low 4 bits of typeCompress)."""
    if data[:4] != b"MSCF":
        raise ValueError("not a cabinet")
    folders, _files, flags = struct.unpack_from("<HHH", data, 26)
    offset = 36
    folder_reserve = 0
    if flags & FLAG_RESERVE_PRESENT:
        header_reserve, folder_reserve = struct.unpack_from("<HB", data, offset)
        offset += 4 + header_reserve
    types = []
    for _ in range(folders):
        (compress,) = struct.unpack_from("<H", data, offset + 6)
        types.append(compress & 0x000F)
        offset += 8 + folder_reserve
    return types


def check(gcab, path, expected):
    faults = []
    listed = subprocess.run([gcab, "--list", path], check=True, capture_output=True, text=True)
    names = listed.stdout.split("\n")[:-1]
    if names != expected:
        faults.append("%s holds %s, expected %s" % (path, names, expected))
    with open(path, "rb") as f:
        types = folder_compressions(f.read())
    if not types or any(t != MSZIP for t in types):
        faults.append("%s: folder compression %s, expected MSZIP (%d) throughout" % (path, types, MSZIP))
    return faults


def main():
    gcab, folder = sys.argv[1], sys.argv[2]
    faults = []
    for name, expected in EXPECTED.items():
        faults += check(gcab, folder + "/" + name, expected)
    for fault in faults:
        print(fault)
    print("%d cabinets checked, %d faults" % (len(EXPECTED), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""scripts/pack_android_library.py on two copies of the same small library, made in a different
order with different file times: every file it writes must be the same bytes, each zip's entries
in name order with one fixed time, and the Gradle module's checksums those of the files beside it.
  pack_test.py PACKER"""
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import zipfile

packer = sys.argv[1]
FILES = {"stage/AndroidManifest.xml": b"<manifest/>\n", "stage/jni/x86_64/libtindlebox_core.so": b"\x7fELF",
         "stage/META-INF/NOTICE": b"notice\n", "classes/xyz/A.class": b"\xca\xfe\xba\xbe",
         "classes/xyz/B.class": b"\xca\xfe", "sources/xyz/A.java": b"class A {}\n",
         "javadoc/index.html": b"<html/>\n"}


def make(root, order, time):
    for name in order:
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(FILES[name])
        os.utime(path, (time, time))
    args = [sys.executable, packer, "--version", "1.2.3"]
    for option in ("stage", "classes", "sources", "javadoc"):
        args += ["--" + option, os.path.join(root, option)]
    args += ["--out", os.path.join(root, "out"), "--maven", os.path.join(root, "maven")]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    written = {}
    for folder in ("out", "maven"):
        for parent, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                path = os.path.join(parent, name)
                with open(path, "rb") as f:
                    written[os.path.relpath(path, root)] = f.read()
    return written


with tempfile.TemporaryDirectory() as work:
    first = make(os.path.join(work, "a"), sorted(FILES), 1_000_000_000)
    second = make(os.path.join(work, "b"), sorted(FILES, reverse=True), 1_700_000_000)
    failures = []
    if first.keys() != second.keys():
        failures.append(f"different files: {sorted(first.keys() ^ second.keys())}")
    failures += [f"{name} differs" for name in first if name in second and first[name] != second[name]]
    for name, data in first.items():
        if name.endswith((".aar", ".jar")):
            with zipfile.ZipFile(os.path.join(work, "a", name)) as archive:
                infos = archive.infolist()
                names = [i.filename for i in infos]
                if names != sorted(names):
                    failures.append(f"{name}: entries not in name order: {names}")
                if {i.date_time for i in infos} != {(1980, 2, 1, 0, 0, 0)}:
                    failures.append(f"{name}: entry times {sorted({i.date_time for i in infos})}")
    base = "maven/xyz/veridune/tindlebox/core/1.2.3/"
    module = json.loads(first[base + "core-1.2.3.module"])
    for variant in module["variants"]:
        for entry in variant["files"]:
            data = first[base + entry["name"]]
            if entry["sha256"] != hashlib.sha256(data).hexdigest() or entry["size"] != len(data):
                failures.append(f"module: {entry['name']} checksum or size wrong")
    for name in [n for n in first if n.endswith(".sha256")]:
        if first[name].decode() != hashlib.sha256(first[name[: -len(".sha256")]]).hexdigest():
            failures.append(f"{name} is not the file's SHA-256")
    with zipfile.ZipFile(os.path.join(work, "a", "out", "tindlebox-core-1.2.3.aar")) as aar:
        if sorted(zipfile.ZipFile(aar.open("classes.jar")).namelist()) != ["xyz/A.class", "xyz/B.class"]:
            failures.append("classes.jar lacks a class of the class folder")
    print("\n".join(failures) or "same bytes from both; entries ordered, times fixed, checksums right")
    sys.exit(1 if failures else 0)

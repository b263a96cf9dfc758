#!/usr/bin/env python3
"""Packs the desktop jar for an app's JVM unit tests, as scripts/build-jvm-jar gathers it: the
classes of the AAR and the Linux libraries inside, a Maven layout beside the AAR's (group
xyz.veridune.tindlebox, artifact core-jvm) with its pom, every zip reproducible as the AAR's.

  pack_jvm_jar.py --version V --classes DIR --meta-inf DIR --out DIR --maven DIR
                  --library PLATFORM=FILE [--library PLATFORM=FILE ...]

Writes OUT/tindlebox-core-jvm-V.jar: every .class under CLASSES, each FILE as
xyz/veridune/tindlebox/core/native/PLATFORM/libtindlebox_core.so, the list of platforms as
xyz/veridune/tindlebox/core/native/PLATFORMS (which NativeCore reads to find them), the files of
META_INF (licences) under META-INF/, and a manifest.
"""
import argparse
import hashlib
import os

from pack_android_library import GROUP, files_under, metadata, pom, publish, write, zip_bytes

ARTIFACT = "core-jvm"
NATIVE = "xyz/veridune/tindlebox/core/native/"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for option in ("version", "classes", "meta-inf", "out", "maven"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--library", action="append", required=True, metavar="PLATFORM=FILE")
    args = parser.parse_args()
    v = args.version

    entries = files_under(args.classes, ".class")
    platforms = []
    for item in args.library:
        platform, path = item.split("=", 1)
        with open(path, "rb") as f:
            entries[f"{NATIVE}{platform}/libtindlebox_core.so"] = f.read()
        platforms.append(platform)
    entries[NATIVE + "PLATFORMS"] = "".join(p + "\n" for p in platforms).encode()
    entries.update({"META-INF/" + n: d for n, d in files_under(args.meta_inf).items()})
    entries["META-INF/MANIFEST.MF"] = (
        "Manifest-Version: 1.0\r\n"
        "Implementation-Title: Tindlebox core for the desktop JVM\r\n"
        f"Implementation-Version: {v}\r\n"
        "Automatic-Module-Name: xyz.veridune.tindlebox.core\r\n\r\n").encode()
    jar = zip_bytes(entries)

    name = f"tindlebox-core-jvm-{v}.jar"
    write(os.path.join(args.out, name), jar)
    artifact_dir = os.path.join(args.maven, *GROUP.split("."), ARTIFACT)
    publish(os.path.join(artifact_dir, v), f"{ARTIFACT}-{v}.jar", jar)
    description = ("The Tindlebox core's Java API with its native library for linux-x86_64 and "
                   "linux-aarch64, for an app's JVM unit tests (testImplementation)")
    publish(os.path.join(artifact_dir, v), f"{ARTIFACT}-{v}.pom",
            pom(v, ARTIFACT, "jar", "Tindlebox core for the desktop JVM", description, note=""))
    publish(artifact_dir, "maven-metadata.xml", metadata(v, ARTIFACT))
    print(f"{hashlib.sha256(jar).hexdigest()}  {name}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Packs the Android library as published libraries are: the AAR, its sources and Javadoc jars,
and a Maven repository layout with Gradle module metadata, every zip with fixed timestamps and
entries in name order, so two builds of the same sources give the same bytes.

  pack_android_library.py --version V --stage DIR --classes DIR --sources DIR --javadoc DIR
                          --out DIR --maven DIR

STAGE holds the AAR's files (AndroidManifest.xml, jni/, META-INF/, ...) except classes.jar,
which is packed here from CLASSES. Writes OUT/tindlebox-core-V.aar, -sources.jar and
-javadoc.jar beside it, and under MAVEN the group xyz.veridune.tindlebox, artifact core.
"""
import argparse
import hashlib
import io
import json
import os
import zipfile

GROUP = "xyz.veridune.tindlebox"
ARTIFACT = "core"
# 1980-02-01: zip's own epoch plus a month, so no tool reads it as a time zone's negative date.
FIXED_TIME = (1980, 2, 1, 0, 0, 0)


def zip_bytes(entries):
    """entries: {name: bytes}; the zip of them, in name order, with fixed times and modes."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            info.create_system = 3  # Unix, so the mode is read
            archive.writestr(info, entries[name], compresslevel=9)
    return buffer.getvalue()


def files_under(folder, suffix=""):
    """{relative name: bytes} of every file under folder (ending in suffix)."""
    entries = {}
    for parent, _, names in os.walk(folder):
        for name in names:
            if name.endswith(suffix):
                path = os.path.join(parent, name)
                with open(path, "rb") as f:
                    entries[os.path.relpath(path, folder).replace(os.sep, "/")] = f.read()
    return entries


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def digests(data):
    return {kind: hashlib.new(kind, data).hexdigest() for kind in ("md5", "sha1", "sha256", "sha512")}


def publish(folder, name, data):
    """Writes name and its checksum files (.md5, .sha1, .sha256, .sha512) into folder."""
    write(os.path.join(folder, name), data)
    for kind, value in digests(data).items():
        write(os.path.join(folder, f"{name}.{kind}"), value.encode())


GRADLE_METADATA_NOTE = """  <!-- This module was also published with a richer model, Gradle metadata,  -->
  <!-- which should be used instead. Do not delete the following line which  -->
  <!-- is to indicate to Gradle or any Gradle module metadata file consumer  -->
  <!-- that they should prefer consuming it instead. -->
  <!-- do_not_remove: published-with-gradle-metadata -->
"""


def pom(version, artifact=ARTIFACT, packaging="aar", name="Tindlebox core",
        description="The native core of the Tindlebox vault for BIP39 recovery phrases (JNI, "
                    "arm64-v8a, armeabi-v7a, x86_64, API 24)", note=GRADLE_METADATA_NOTE):
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<project xmlns="http://maven.apache.org/POM/4.0.0" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xsi:schemaLocation="http://maven.apache.org/POM/4.0.0 https://maven.apache.org/xsd/maven-4.0.0.xsd">
{note}  <modelVersion>4.0.0</modelVersion>
  <groupId>{GROUP}</groupId>
  <artifactId>{artifact}</artifactId>
  <version>{version}</version>
  <packaging>{packaging}</packaging>
  <name>{name}</name>
  <description>{description}</description>
  <licenses>
    <license>
      <name>Apache-2.0</name>
      <url>https://www.apache.org/licenses/LICENSE-2.0.txt</url>
    </license>
  </licenses>
</project>
""".encode()


def module(version, files):
    """Gradle module metadata: the AAR as API and runtime, the sources and Javadoc as documentation."""
    def file_entry(name):
        data = files[name]
        entry = {"name": name, "url": name, "size": len(data)}
        entry.update({k: v for k, v in digests(data).items()})
        return entry
    library = {"org.gradle.category": "library", "org.gradle.dependency.bundling": "external",
               "org.gradle.libraryelements": "aar"}
    def docs(kind):
        return {"org.gradle.category": "documentation", "org.gradle.dependency.bundling": "external",
                "org.gradle.docstype": kind, "org.gradle.usage": "java-runtime"}
    aar = f"{ARTIFACT}-{version}.aar"
    variants = [
        {"name": "releaseVariantReleaseApiPublication",
         "attributes": dict(library, **{"org.gradle.usage": "java-api"}), "files": [file_entry(aar)]},
        {"name": "releaseVariantReleaseRuntimePublication",
         "attributes": dict(library, **{"org.gradle.usage": "java-runtime"}), "files": [file_entry(aar)]},
        {"name": "releaseVariantReleaseSourcePublication", "attributes": docs("sources"),
         "files": [file_entry(f"{ARTIFACT}-{version}-sources.jar")]},
        {"name": "releaseVariantReleaseJavaDocPublication", "attributes": docs("javadoc"),
         "files": [file_entry(f"{ARTIFACT}-{version}-javadoc.jar")]},
    ]
    text = {"formatVersion": "1.1",
            "component": {"group": GROUP, "module": ARTIFACT, "version": version,
                          "attributes": {"org.gradle.status": "release"}},
            "variants": variants}
    return (json.dumps(text, indent=2) + "\n").encode()


def metadata(version, artifact=ARTIFACT):
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<metadata>
  <groupId>{GROUP}</groupId>
  <artifactId>{artifact}</artifactId>
  <versioning>
    <latest>{version}</latest>
    <release>{version}</release>
    <versions>
      <version>{version}</version>
    </versions>
  </versioning>
</metadata>
""".encode()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for option in ("version", "stage", "classes", "sources", "javadoc", "out", "maven"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    v = args.version

    classes_jar = zip_bytes(files_under(args.classes, ".class"))
    aar_entries = files_under(args.stage)
    aar_entries["classes.jar"] = classes_jar
    aar = zip_bytes(aar_entries)
    licences = {n: d for n, d in aar_entries.items() if n.startswith("META-INF/")}
    sources = zip_bytes(dict(files_under(args.sources, ".java"), **licences))
    javadoc = zip_bytes(dict(files_under(args.javadoc), **licences))

    names = {f"tindlebox-core-{v}.aar": aar, f"tindlebox-core-{v}-sources.jar": sources,
             f"tindlebox-core-{v}-javadoc.jar": javadoc}
    for name, data in names.items():
        write(os.path.join(args.out, name), data)

    files = {f"{ARTIFACT}-{v}.aar": aar, f"{ARTIFACT}-{v}-sources.jar": sources,
             f"{ARTIFACT}-{v}-javadoc.jar": javadoc}
    files[f"{ARTIFACT}-{v}.pom"] = pom(v)
    files[f"{ARTIFACT}-{v}.module"] = module(v, files)
    artifact_dir = os.path.join(args.maven, *GROUP.split("."), ARTIFACT)
    for name, data in files.items():
        publish(os.path.join(artifact_dir, v), name, data)
    publish(artifact_dir, "maven-metadata.xml", metadata(v))
    for name, data in names.items():
        print(f"{hashlib.sha256(data).hexdigest()}  {name}")


if __name__ == "__main__":
    main()

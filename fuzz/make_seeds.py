#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: small real files of each kind
the targets read. Run again after a format change; the output is committed."""
import io
import os
import shutil
import struct
import sys
import zipfile

ROOT = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(ROOT)
CORPUS = os.path.join(ROOT, "corpus")


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode())


def record(url, headers, name, entry_type=1, modified=0x01D9000000000000, expires=0):
    url_bytes = url.encode() + b"\0"
    return (struct.pack("<I", len(url_bytes)) + url_bytes + struct.pack("<I", len(headers)) + headers
            + struct.pack("<IQQI", entry_type, modified, expires, len(name)) + name.encode())


def index(records, count=None):
    return b"v003" + struct.pack("<I", len(records) if count is None else count) + b"".join(records)


PAGE = b"<html><head><title>Front page</title></head><body>hello</body></html>"
HEADERS = b"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
# The data entries of the index target's archive, in its order.
RECORDS = [
    record("http://example.test/index.htm", HEADERS, "index[1]_1.htm"),
    record("https://example.test/logo.gif", b"", "logo_2.gif", modified=0x01D9000000000001),
    record("Cookie:user@example.test/", b"", "a.b_3.c", entry_type=0x00100001),
]


def cache_archive(entries, index_bytes):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w") as archive:
        for name, payload, method in entries:
            archive.writestr(zipfile.ZipInfo(name, (2024, 5, 1, 12, 0, 0)), payload, compress_type=method)
        archive.writestr("tavrolunde_index.dat", index_bytes, compress_type=zipfile.ZIP_DEFLATED)
    return data.getvalue()


def archive_seeds():
    entries = [("index[1]_1.htm", PAGE, zipfile.ZIP_DEFLATED),
               ("logo_2.gif", b"GIF89a\x01\x00\x01\x00\x00\x00\x00;", zipfile.ZIP_STORED),
               ("a.b_3.c", b"int main() { return 0; }\n", zipfile.ZIP_DEFLATED)]
    put("fuzz_archive_reader", "cache_archive.zip", cache_archive(entries, index(RECORDS)))
    put("fuzz_archive_reader", "index_only.zip", cache_archive([], index([])))
    put("fuzz_archive_reader", "empty.zip", b"PK\x05\x06" + b"\0" * 18)
    zip64 = io.BytesIO()
    with zipfile.ZipFile(zip64, "w") as archive:
        with archive.open("big_1.txt", "w", force_zip64=True) as entry:
            entry.write(b"z" * 300)
    put("fuzz_archive_reader", "zip64.zip", zip64.getvalue())


def index_seeds():
    put("fuzz_index_records", "three_records.dat", index(RECORDS))
    put("fuzz_index_records", "count_zero.dat", index([]))
    put("fuzz_index_records", "more_than_entries.dat", index(RECORDS + [record("http://x.test/", b"", "x_4")]))
    put("fuzz_index_records", "old_tag.dat", b"v002" + index(RECORDS)[4:])
    put("fuzz_index_records", "cut.dat", index(RECORDS)[:-5])


def text_seeds():
    for name in ("english.lng", "german.lng"):
        shutil.copy(os.path.join(SOURCE, "lang", name), os.path.join(CORPUS, "fuzz_profile_file", name))
    english = open(os.path.join(SOURCE, "lang", "english.lng"), "rb").read().decode("utf-8")
    put("fuzz_profile_file", "english_utf16.lng", b"\xff\xfe" + english.encode("utf-16-le"))
    put("fuzz_settings_text", "settings.reg",
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Tavrolunde]\r\n"
        "\"Language\"=\"german.lng\"\r\n\"ShowAllURLs\"=dword:00000008\r\n"
        "\"LastPath\"=\"C:\\\\Users\\\\a \\\"b\\\".zip\"\r\n"
        "\"Lines\"=hex(1):41,00,0a,00,\\\r\n  00,00\r\n\r\n")
    put("fuzz_settings_text", "two_keys.reg",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tavrolunde]\n@=\"x\"\n\n"
        "[HKEY_CURRENT_USER\\Software\\Tavrolunde\\Other]\n\"N\"=dword:ffffffff\n")
    put("fuzz_page_classifier", "page.txt", b"http://example.test/index.htm\n--\n" + PAGE)
    put("fuzz_page_classifier", "doctype.txt",
        b"http://example.test/a\n--\n<!DOCTYPE html><TITLE>Caf\xc3\xa9\n\tMenu</TITLE><p>x</p>" + b" " * 20)
    put("fuzz_page_classifier", "picture.txt", b"http://example.test/logo.gif\n--\nGIF89a" + b"\0" * 20)
    put("fuzz_page_classifier", "headers.txt",
        HEADERS + b"\n--\n<html><title>With headers</title></html>" + b" " * 20)
    for i, url in enumerate(["http://example.test/dir/index.htm?q=1#top", "https://a.test/../../etc/passwd",
                             "Cookie:user@example.test/", "http://a.test/%2e%2e/x.tar.gz\n--\n.exe",
                             "http://a.test/caf\xc3\xa9/\xff\xfe.html", "http://a.test/" + "n" * 300 + ".html"]):
        put("fuzz_cache_names", "url%d.txt" % i, url.encode("latin-1") if "\xff" in url else url.encode())


def chromium_seeds():
    """Entry files Chromium itself wrote (the test fixtures)."""
    fixtures = os.path.join(SOURCE, "tests", "fixtures", "chromium", "Cache_Data")
    for name in sorted(os.listdir(fixtures)):
        if name.endswith("_0"):
            with open(os.path.join(fixtures, name), "rb") as entry:
                put("fuzz_chromium_entry", name, entry.read())


if __name__ == "__main__":
    if os.path.isdir(CORPUS) and "--keep" not in sys.argv:
        shutil.rmtree(CORPUS)
    os.makedirs(os.path.join(CORPUS, "fuzz_profile_file"), exist_ok=True)
    archive_seeds()
    index_seeds()
    text_seeds()
    chromium_seeds()

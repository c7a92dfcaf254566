#!/usr/bin/env python3
# bench/header_archive.py ZIP N: an archive of N tiny entries whose index records
# carry 1 MiB of response headers each, for the import memory check of
# doc/reliability.md ("Memory whatever the headers").
import struct, sys, zipfile
path, n = sys.argv[1], int(sys.argv[2])
headers = (b"X-Filler: " + b"h" * 1000 + b"\r\n") * 1040
headers = headers[:1 << 20]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    names = []
    for k in range(n):
        name = "e%d_%d.htm" % (k, k + 1)
        z.writestr(name, b"<title>t</title>")
        names.append(name)
    with z.open("tavrolunde_index.dat", "w", force_zip64=True) as index:
        index.write(b"v003" + struct.pack("<I", n))
        for k, name in enumerate(names):
            url = b"http://h%d.example/p%d" % (k % 50, k) + b"\0"
            index.write(struct.pack("<I", len(url)) + url + struct.pack("<I", len(headers)) + headers)
            index.write(struct.pack("<IQQI", 1, 0x01DB000000000000 + k, 0, len(name)) + name.encode())

#!/usr/bin/env python3
# Reads a cache archive independently of the archive code: Python's zipfile
# for the container, struct for the index file, field by field. Writes one
# line per fact to OUT: READABLE, ENTRY (name, method, flags, size, data),
# INDEXBYTES, INDEX (tag, count), REC (url, terminated, headers, type,
# last-modified, expires, name) and REST; byte fields in hex, "-" when empty.
# Usage: read_cache_archive.py ARCHIVE OUT
import struct, sys, zipfile

def raw_name(info):
    return info.filename.encode('utf-8' if info.flag_bits & 0x800 else 'cp437')

path, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(path) as z, open(out, 'w') as f:
    f.write('READABLE %d\n' % (z.testzip() is None))
    infos = z.infolist()
    for info in infos:
        data = z.read(info)
        f.write('ENTRY %s %d %d %d %s\n' % (raw_name(info).hex() or '-', info.compress_type,
                                           info.flag_bits, info.file_size, data.hex() or '-'))
    found = [i for i in infos if raw_name(i).lower() == b'tavrolunde_index.dat']
    if found:
        b = z.read(found[0])
        f.write('INDEXBYTES %s\n' % (b.hex() or '-'))
        tag = b[:4]
        count = struct.unpack_from('<I', b, 4)[0]
        f.write('INDEX %s %d\n' % (tag.hex(), count))
        pos = 8
        for _ in range(count):
            (ul,) = struct.unpack_from('<I', b, pos); pos += 4
            url = b[pos:pos + ul]; pos += ul
            (hs,) = struct.unpack_from('<I', b, pos); pos += 4
            hdr = b[pos:pos + hs]; pos += hs
            typ, lm, ex, nl = struct.unpack_from('<IQQI', b, pos); pos += 24
            name = b[pos:pos + nl]; pos += nl
            terminated = len(url) > 0 and url[-1] == 0
            f.write('REC %s %d %s %d %d %d %s\n' % (url[:-1].hex() or '-', terminated,
                                                    hdr.hex() or '-', typ, lm, ex, name.hex() or '-'))
        f.write('REST %d\n' % (len(b) - pos))

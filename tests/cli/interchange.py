#!/usr/bin/env python3
# An archive exported by the Linux build imports under the Windows build with
# identical entries, and the reverse: a generated sample cache goes from a
# Linux profile through an archive into the Wine user's WinINet cache, out of
# it into a second archive, and back into a fresh Linux profile. Entries are
# compared through the archives' indexes, read independently of the archive
# code. WinINet keeps expiry times to 2 seconds; everything else must match
# exactly. Runs in the Wine test runner's throwaway prefix, whose cache must
# start empty. Usage:
#   interchange.py LINUX_BUILD WINDOWS_CLI WINE
# Exit status 77 (skipped) when the Linux build's programs are missing.
import os
import subprocess
import sys
import tempfile

SKIPPED = 77
TWO_SECONDS = 2 * 10_000_000  # in FILETIME ticks
READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support',
                      'read_cache_archive.py')


def run(command, env=None):
    done = subprocess.run(command, capture_output=True, text=True, env=env)
    if done.returncode != 0:
        sys.exit('%s ended with %d:\n%s%s' % (' '.join(command), done.returncode,
                                                done.stdout, done.stderr))


def windows_path(path):
    return 'Z:' + path.replace('/', '\\')


def entries(archive, work):
    """URL -> (headers, type, last-modified, expires, data) of every record."""
    listing = os.path.join(work, 'listing.txt')
    run([sys.executable, READER, archive, listing])
    data, records = {}, {}
    for line in open(listing).read().splitlines():
        fields = line.split(' ')
        unhex = lambda field: b'' if field == '-' else bytes.fromhex(field)
        if fields[0] == 'READABLE' and fields[1] != '1':
            sys.exit('%s fails its CRC test' % archive)
        if fields[0] == 'ENTRY':
            data[unhex(fields[1])] = unhex(fields[5])
        if fields[0] == 'REC':
            url, headers, name = unhex(fields[1]), unhex(fields[3]), unhex(fields[7])
            records[url] = (headers, int(fields[4]), int(fields[5]), int(fields[6]), data[name])
    return records


def expect_same(expected, actual, what):
    problems = []
    for url in sorted(set(expected) | set(actual)):
        if url not in actual or url not in expected:
            problems.append('%s only in the %s' % (url, 'first' if url in expected else 'second'))
            continue
        headers, kind, modified, expires, data = expected[url]
        got = actual[url]
        if (headers, kind, modified, data) != (got[0], got[1], got[2], got[4]):
            problems.append('%s differs' % url)
        elif not 0 <= expires - got[3] < TWO_SECONDS:
            problems.append('%s expires at %d instead of %d' % (url, got[3], expires))
    if problems:
        sys.exit('%s: %d of %d entries differ:\n  %s' % (what, len(problems), len(expected),
                                                         '\n  '.join(problems[:20])))
    print('%s: %d entries identical' % (what, len(expected)))


def main():
    linux_build, windows_cli, wine = sys.argv[1:4]
    linux_cli = os.path.join(linux_build, 'tavrolunde')
    cachegen = os.path.join(linux_build, 'bench', 'tavrolunde-cachegen')
    for program in (linux_cli, cachegen):
        if not os.access(program, os.X_OK):
            print('skipped: %s is not built' % program)
            return SKIPPED

    with tempfile.TemporaryDirectory(prefix='tavrolunde-interchange-') as work:
        source, target = os.path.join(work, 'source'), os.path.join(work, 'target')
        archive = {name: os.path.join(work, name + '.zip')
                   for name in ('empty', 'from-linux', 'from-windows', 'back')}
        linux = lambda profile, *args: run([linux_cli, '--profile', profile, *args])
        windows = lambda *args: run([wine, windows_cli, *args])

        windows('export', windows_path(archive['empty']), '--yes')
        if entries(archive['empty'], work):
            sys.exit('the Wine user\'s cache is not empty')

        run([cachegen, 'sample', source])
        linux(source, 'export', archive['from-linux'], '--yes')
        windows('import', windows_path(archive['from-linux']), '--no-report')
        windows('export', windows_path(archive['from-windows']), '--yes')
        from_linux = entries(archive['from-linux'], work)
        if not from_linux:
            sys.exit('the sample cache gave no entries')
        expect_same(from_linux, entries(archive['from-windows'], work), 'Linux to Windows')

        linux(target, 'import', archive['from-windows'], '--no-report')
        linux(target, 'export', archive['back'], '--yes')
        expect_same(from_linux, entries(archive['back'], work), 'Windows back to Linux')
    return 0


if __name__ == '__main__':
    sys.exit(main())

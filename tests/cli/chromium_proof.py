#!/usr/bin/env python3
# The real browser as the judge: headless Chromium browses a small invented
# site served on 127.0.0.1 and fills its cache; Tavrolunde exports that cache,
# the archive holds what the server sent, and once imported into a fresh
# Chromium profile the pages load with the server gone, with their scripts,
# images and titles. An import into a profile whose browser runs is refused
# and changes nothing. With a Windows build and wine, the archive also goes
# through the Wine user's WinINet cache and back into Chromium.
# Usage:
#   chromium_proof.py TAVROLUNDE [--windows WINDOWS_CLI WINE]
# TAVROLUNDE_SHOTS=DIR keeps a screenshot of an imported page loaded offline.
# Exit status 77 (skipped) when chromium or the program is missing.
import http.server
import os
import shutil
import signal
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

SKIPPED = 77
READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support',
                      'read_cache_archive.py')
CHROMIUM_FLAGS = ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update',
                  '--disable-sync', '--host-resolver-rules=MAP *.test 127.0.0.1']
DAY = 'public, max-age=864000'


def png(width, height, rgb):
    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))
    rows = b''.join(b'\0' + bytes(rgb) * width for _ in range(height))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def page(title, body, extra_head=''):
    return ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>%s</title>'
            '<link rel="stylesheet" href="/style.css">%s</head><body>%s</body></html>'
            % (title, extra_head, body)).encode('utf-8')


def site(port):
    """Path -> (content type, body, extra headers) of site.test; other.test serves the badge."""
    script = ('window.addEventListener("load", function () {'
              ' var p = document.createElement("p"); p.id = "loaded";'
              ' p.textContent = Array.prototype.map.call(document.images, function (i) {'
              ' return i.naturalWidth + "x" + i.naturalHeight; }).join(" ");'
              ' document.body.appendChild(p); });').encode()
    cross = 'http://other.test:%d/badge.png' % port
    return {
        '/index.html': ('text/html; charset=utf-8', page(
            'Harbourline Rowing Club',
            '<h1>Harbourline Rowing Club</h1><p>Training on the fjord every morning.</p>'
            '<img src="/logo.png"><img src="%s"><a href="/news.html">News</a>' % cross,
            '<script src="/app.js"></script>'), []),
        '/news.html': ('text/html; charset=utf-8', page(
            'Nachrichten – Grüße aus Ørsted', '<h1>Grüße</h1><p>Regatta am Sonntag.</p>'
            '<img src="/logo.png">', '<script src="/app.js"></script>'), []),
        '/harbour.html': ('text/html; charset=utf-8', page(
            '港の案内 · Harbour guide', '<h1>港の案内</h1><p>Piers 1–4.</p>'), []),
        '/members.html': ('text/html; charset=utf-8', page(
            'Members', '<p>Welcome back.</p>'), [('Set-Cookie', 'member=42; Max-Age=86400; Path=/')]),
        '/style.css': ('text/css', b'body { background: #e8f0f8; font-family: sans-serif; }'
                       b' h1 { color: #12466e; } img { margin: 4px; }', []),
        '/app.js': ('application/javascript', script, []),
        '/logo.png': ('image/png', png(120, 40, (18, 70, 110)), []),
        'other:/badge.png': ('image/png', png(48, 48, (200, 120, 20)), []),
    }


class Server:
    def __init__(self):
        self.requests = []
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = 'HTTP/1.1'

            def log_message(self, *args):
                pass

            def do_GET(self):
                host = self.headers.get('Host', '').split(':')[0]
                key = ('other:' if host == 'other.test' else '') + self.path
                owner.requests.append(key)
                found = owner.content.get(key)
                if not found:
                    self.send_response(404)
                    self.send_header('Content-Length', '0')
                    self.end_headers()
                    return
                kind, body, extra = found
                self.send_response(200)
                self.send_header('Content-Type', kind)
                self.send_header('Content-Length', str(len(body)))
                self.send_header('Cache-Control', DAY)
                self.send_header('Last-Modified', 'Mon, 02 Nov 2026 10:00:00 GMT')
                for name, value in extra:
                    self.send_header(name, value)
                self.end_headers()
                self.wfile.write(body)

        self.httpd = socketserver.ThreadingTCPServer(('127.0.0.1', 0), Handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.content = site(self.port)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()

    def url(self, path):
        return 'http://site.test:%d%s' % (self.port, path)


def run(command, env, expect=0):
    done = subprocess.run(command, capture_output=True, env=env, timeout=300)
    if expect is not None and done.returncode != expect:
        sys.exit('%s ended with %d (expected %d):\n%s%s' % (
            ' '.join(command), done.returncode, expect, done.stdout.decode(errors='replace'),
            done.stderr.decode(errors='replace')))
    return done


def chromium(binary, user_data, env, *args):
    command = [binary, *CHROMIUM_FLAGS, '--user-data-dir=' + user_data, *args]
    return run(command, env, expect=None).stdout.decode('utf-8', errors='replace')


def dump(binary, user_data, env, url):
    return chromium(binary, user_data, env, '--virtual-time-budget=5000', '--dump-dom', url)


def records(archive, work):
    """URL -> (headers, data) of every record of the archive."""
    listing = os.path.join(work, 'listing.txt')
    subprocess.run([sys.executable, READER, archive, listing], check=True)
    data, found = {}, {}
    for line in open(listing).read().splitlines():
        fields = line.split(' ')
        unhex = lambda field: b'' if field == '-' else bytes.fromhex(field)
        if fields[0] == 'ENTRY':
            data[unhex(fields[1])] = unhex(fields[5])
        if fields[0] == 'REC':
            found[unhex(fields[1]).decode('utf-8', errors='replace')] = (unhex(fields[3]), data[unhex(fields[7])])
    return found


def check_archive(server, archive, work):
    got = records(archive, work)
    problems = []
    for key, (kind, body, extra) in server.content.items():
        url = ('http://other.test:%d%s' % (server.port, key[6:]) if key.startswith('other:')
               else server.url(key))
        if url not in got:
            problems.append('%s is not in the archive' % url)
            continue
        headers, data = got[url]
        if data != body:
            problems.append('%s holds %d bytes, not the %d the server sent' % (url, len(data), len(body)))
        if not headers.startswith(b'HTTP/1.1 200') or ('Content-Type: ' + kind).encode() not in headers:
            problems.append('%s has the headers %r' % (url, headers[:200]))
    if problems:
        sys.exit('the archive differs from what the server sent:\n  ' + '\n  '.join(problems))
    print('archive: the %d resources the server sent, byte for byte' % len(server.content))


def check_offline(binary, profile, env, server, online, what):
    for path, expected in online.items():
        got = dump(binary, profile, env, server.url(path))
        if got != expected:
            sys.exit('%s: %s offline differs from online:\n--- online\n%s\n--- offline\n%s' % (
                what, path, expected[:2000], got[:2000]))
    print('%s: %d pages identical offline' % (what, len(online)))


def start_browser(binary, profile, env):
    """Chromium running on the profile until stopped; waits for its lock."""
    process = subprocess.Popen([binary, *CHROMIUM_FLAGS, '--user-data-dir=' + profile, 'about:blank'],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                               start_new_session=True)
    lock = os.path.join(profile, 'SingletonLock')
    for _ in range(300):
        if os.path.islink(lock):
            return process
        time.sleep(0.1)
    stop_browser(process)
    sys.exit('chromium never locked its profile')


def stop_browser(process):
    os.killpg(process.pid, signal.SIGTERM)
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(base, name), folder)
                  for base, _, names in os.walk(folder) for name in names)


def check_refused_while_running(binary, tavrolunde, profile, archive, env):
    cache = os.path.join(profile, 'Default', 'Cache', 'Cache_Data')
    before = files_under(cache)
    process = start_browser(binary, profile, env)
    try:
        done = run([tavrolunde, '--cache', profile, 'import', archive, '--no-report'], env, expect=1)
        time.sleep(0.5)  # the browser may write its own files; ours must not appear
        after = files_under(cache)
    finally:
        stop_browser(process)
    message = done.stderr.decode(errors='replace')
    if 'close the browser first' not in message:
        sys.exit('the refusal does not say why: %r' % message)
    added = [name for name in after if name not in before and name.endswith('_0')]
    if added:
        sys.exit('the refused import wrote %s' % added)
    print('refused while chromium ran (pid %d): %s' % (process.pid, message.strip()))


def check_history(profile, server):
    history = os.path.join(profile, 'Default', 'History')
    import sqlite3
    db = sqlite3.connect('file:%s?mode=ro' % history, uri=True)
    titles = dict(db.execute('SELECT url, title FROM urls').fetchall())
    db.close()
    for path in ('/index.html', '/news.html', '/harbour.html'):
        title = server.content[path][1].split(b'<title>')[1].split(b'</title>')[0].decode()
        if titles.get(server.url(path)) != title:
            sys.exit('History lacks %s with its title %r: %r' % (path, title, titles))
    print('history: the pages with their titles, kept after chromium ran on the profile')


def fresh_profile(binary, folder, env):
    """A profile Chromium made and closed, with its History but nothing cached."""
    chromium(binary, folder, env, '--dump-dom', 'about:blank')
    return folder


def windows_round_trip(binary, tavrolunde, windows_cli, wine, archive, work, env, server, online):
    to_windows = lambda *args: run([wine, windows_cli, *args], env)
    back = os.path.join(work, 'from-windows.zip')
    zpath = lambda path: 'Z:' + path.replace('/', '\\')
    to_windows('import', zpath(archive), '--no-report')
    to_windows('export', zpath(back), '--yes')
    profile = fresh_profile(binary, os.path.join(work, 'after-wine'), env)
    run([tavrolunde, '--cache', profile, 'import', back, '--no-report'], env)
    check_offline(binary, profile, env, server, online, 'Chromium -> WinINet -> Chromium')


def main():
    args = sys.argv[1:]
    tavrolunde = args[0]
    windows = args[args.index('--windows') + 1:args.index('--windows') + 3] if '--windows' in args else None
    binary = os.environ.get('TAVROLUNDE_CHROMIUM') or shutil.which('chromium')
    if not binary or not os.access(tavrolunde, os.X_OK):
        print('skipped: %s is missing' % ('chromium' if not binary else tavrolunde))
        return SKIPPED

    with tempfile.TemporaryDirectory(prefix='tavrolunde-chromium-') as work:
        env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, 'config'),
                   XDG_CACHE_HOME=os.path.join(work, 'cache'), XDG_DATA_HOME=os.path.join(work, 'data'),
                   TAVROLUNDE_PROFILE=os.path.join(work, 'tavrolunde'), TAVROLUNDE_NO_POWEROFF='1')
        server = Server()
        pages = ['/index.html', '/news.html', '/harbour.html', '/members.html']
        browsed = os.path.join(work, 'browsed')
        online = {path: dump(binary, browsed, env, server.url(path)) for path in pages}
        if 'id="loaded">120x40 48x48<' not in online['/index.html']:
            sys.exit('the site did not load online:\n' + online['/index.html'])
        archive = os.path.join(work, 'chromium.zip')
        run([tavrolunde, '--cache', browsed, 'export', archive, '--yes'], env)
        run([tavrolunde, 'test', archive], env)
        listed = run([tavrolunde, 'list', archive], env).stdout.decode()
        for path in pages:
            if server.url(path) not in listed:
                sys.exit('list does not show %s:\n%s' % (server.url(path), listed))
        check_archive(server, archive, work)

        target = fresh_profile(binary, os.path.join(work, 'target'), env)
        check_refused_while_running(binary, tavrolunde, target, archive, env)
        run([tavrolunde, '--cache', target, 'import', archive, '--no-report'], env)
        server.stop()
        check_offline(binary, target, env, server, online, 'Chromium -> Chromium')
        check_history(target, server)
        shots = os.environ.get('TAVROLUNDE_SHOTS')
        if shots:
            os.makedirs(shots, exist_ok=True)
            shot = os.path.join(shots, 'chromium-offline-import.png')
            chromium(binary, target, env, '--virtual-time-budget=5000', '--window-size=800,500',
                     '--screenshot=' + shot, server.url('/index.html'))
            print('screenshot: %s' % shot)
        if windows:
            windows_round_trip(binary, tavrolunde, windows[0], windows[1], archive, work, env, server, online)
    return 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/python3
"""Vindalex.exe under Wine for the web benchmarks: its own program folder, an
empty Maildir, its web server on 127.0.0.1 serving its public folder (the
files of <pages> copied there). Writes the port to <folder>/port.txt once the
program serves /<first file>; stops the program when <folder>/stop appears.
usage: program_under_wine.py <new folder> <pages folder>
Needs VX_SOURCE_ROOT, VX_BIN_DIR, VX_TEST_BIN_DIR and VX_WINE_ENV."""
import os
import shutil
import sys
import time
import urllib.request

sys.path.insert(0, os.path.join(os.environ["VX_SOURCE_ROOT"], "testsupport", "python"))
import vxassistant  # noqa: E402


def main():
    folder, pages = sys.argv[1:3]
    os.makedirs(folder)
    app = vxassistant.Assistant(os.path.join(folder, "run"), "WebBench%d" % os.getpid())
    app.registry("[%s\\Korvaneant1]\n\"kVUseWWWPublicServer\"=dword:00000001\n" % vxassistant.KEY)
    public = os.path.join(app.prog, "PlaceWebsiteFilesHere")
    os.makedirs(public, exist_ok=True)
    names = sorted(os.listdir(pages))
    for name in names:
        shutil.copy(os.path.join(pages, name), public)
    app.start()
    try:
        url = "http://127.0.0.1:%d/%s" % (app.port, names[0])
        deadline = time.monotonic() + 240
        while True:
            try:
                with urllib.request.urlopen(url, timeout=10) as r:
                    if r.status == 200:
                        break
            except OSError:
                pass
            if time.monotonic() > deadline or app.proc.poll() is not None:
                print("Vindalex.exe did not serve %s within 240 s" % url)
                return 1
            time.sleep(0.5)
        with open(os.path.join(folder, "port.txt"), "w") as f:
            f.write("%d\n" % app.port)
        stop = os.path.join(folder, "stop")
        deadline = time.monotonic() + 4 * 3600  # a benchmark that died leaves no program behind for long
        while not os.path.exists(stop) and app.proc.poll() is None and time.monotonic() < deadline:
            time.sleep(0.2)
    finally:
        if not app.stop():
            print("the program did not end after WM_CLOSE and was killed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

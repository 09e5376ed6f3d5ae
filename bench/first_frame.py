#!/usr/bin/env python3
# Time from process start to the first frame written: starts `story --headless` with a script
# that takes one screenshot, and watches for the file. Usage: bench/first_frame.py [STORY_BINARY]
import subprocess, time, os, sys, statistics
exe = sys.argv[1] if len(sys.argv) > 1 else "build/release/app/story"
os.makedirs("/tmp/ff", exist_ok=True)
with open("/tmp/first.script", "w") as f:
    f.write("shot first\n")
res = []
for i in range(7):
    out = "/tmp/ff/first.png"
    if os.path.exists(out): os.remove(out)
    t0 = time.perf_counter()
    p = subprocess.Popen([exe, "--headless", "--script", "/tmp/first.script", "--shots", "/tmp/ff", "--data-dir", "/tmp/sd"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not (os.path.exists(out) and os.path.getsize(out) > 0):
        time.sleep(0.0005)
    t1 = time.perf_counter()
    p.wait()
    t2 = time.perf_counter()
    res.append(((t1 - t0) * 1000, (t2 - t0) * 1000))
print("first frame written (ms):", [round(a) for a, b in res], "median", round(statistics.median(a for a, b in res)))
print("process total (ms):", [round(b) for a, b in res])

#!/usr/bin/env python3
"""Whole-process figures, each measured beside its reference in the same run.

usage: bench-processes.py BUILD_DIR [RUNS]

- Lakivo --no-window on six 4096 x 4096 BMP inputs against bench/lakivo/naive_bake.c (a
  plain one-thread C bake of the same files), goal at most 0.25;
- one .x conversion in a fresh process (xconv_once, no window toolkit) against the median
  warm conversion of the same file inside one process, goal at most 1.5.

The commands run in turn (A B A B ...) after one warm-up each; figures are medians of wall,
user and system seconds from the kernel's accounting of each finished process, and ratios
are taken pair by pair so that a drifting machine speed cancels out. Inputs are written to
a temporary folder that is removed afterwards.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SIDE = 4096


def run_once(command, env=None):
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    error = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({process.returncode}): {error.strip()}")
    return wall, usage.ru_utime, usage.ru_stime


def compare(name, measured, reference, runs, goal):
    for command in (measured, reference):
        run_once(command)  # warm-up: the files in the system's cache, the program loaded
    pairs = []
    for _ in range(runs):
        pairs.append((run_once(measured), run_once(reference)))
    def median(index, which):
        return statistics.median(pair[which][index] for pair in pairs)
    ratio = statistics.median(a[0] / b[0] for a, b in pairs)
    print(f"  {name}: {ratio:.2f}  goal {goal}")
    for which, label in ((0, "measured "), (1, "reference")):
        print(f"    {label} wall {median(0, which):.3f} s  user {median(1, which):.3f} s  "
              f"sys {median(2, which):.3f} s")


def write_bmp(path, rng):
    size = SIDE * SIDE * 4
    header = bytearray(54)
    header[0:2] = b"BM"
    header[2:6] = (54 + size).to_bytes(4, "little")
    header[10:14] = (54).to_bytes(4, "little")
    header[14:18] = (40).to_bytes(4, "little")
    header[18:22] = SIDE.to_bytes(4, "little")
    header[22:26] = SIDE.to_bytes(4, "little")
    header[26:28] = (1).to_bytes(2, "little")
    header[28:30] = (32).to_bytes(2, "little")
    header[34:38] = size.to_bytes(4, "little")
    with open(path, "wb") as f:
        f.write(header)
        f.write(rng.randbytes(size))


def lakivo_against_naive_bake(build, folder, runs):
    rng = random.Random(1)
    names = ["paint.bmp", "base.bmp", "alpha.bmp", "mask.bmp", "offset.bmp", "scale.bmp"]
    for name in names:
        write_bmp(os.path.join(folder, name), rng)
    with open(os.path.join(folder, "paint.rpc"), "wb") as f:
        f.write(b"base.bmp\r\nalpha.bmp\r\nmask.bmp\r\noffset.bmp\r\nscale.bmp\r\n")
    lakivo = [os.path.join(build, "bin", "Lakivo"), "--no-window", os.path.join(folder, "paint.rpc"),
              os.path.join(folder, "paint.bmp")]
    naive = [os.path.join(build, "bin", "naive_bake")] + [os.path.join(folder, n) for n in names] + [
        os.path.join(folder, "naive.bmp")]
    compare("Lakivo --no-window, 4096 x 4096 / naive one-thread C bake", lakivo, naive, runs, "<= 0.25")


def converter_cold_against_warm(build, runs):
    xfile = os.path.join(tempfile.gettempdir(), "zarv_bench_meshformats", "single.x")
    if not os.path.exists(xfile):  # bench_meshformats writes it on its first use
        subprocess.run([os.path.join(build, "bin", "bench_meshformats"), "--benchmark_filter=BM_ParseXText/0/0",
                        "--benchmark_min_time=0.01"], stdout=subprocess.DEVNULL, check=True)
    once = os.path.join(build, "bin", "xconv_once")
    warm = float(subprocess.run([once, "--warm", "7", xfile], capture_output=True, text=True,
                                check=True).stdout)
    for flags, label in (([], "default allocator"), (["--batch-allocator"], "ConfigureAllocatorForBatch")):
        walls = [run_once([once] + flags + [xfile])[0] for _ in range(runs + 1)][1:]
        cold = statistics.median(walls)
        print(f"  converter, 65535 corners, fresh process ({label}) / warm in-process: "
              f"{cold * 1e3 / warm:.2f}  goal <= 1.50  ({cold * 1e3:.1f} ms against {warm:.1f} ms)")


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    build = argv[1]
    runs = int(argv[2]) if len(argv) > 2 else 5
    print("== whole processes (each against its reference in the same run)")
    folder = tempfile.mkdtemp(prefix="zarv_bench_processes_")
    try:
        lakivo_against_naive_bake(build, folder, runs)
        converter_cold_against_warm(build, runs)
    except (OSError, RuntimeError, subprocess.CalledProcessError, ValueError) as error:
        print(f"  not measured: {error}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

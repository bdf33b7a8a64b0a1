#!/usr/bin/env python3
"""Prints each benchmark figure beside its reference from the same run, as a ratio.

usage: bench-ratios.py RESULT.json ...   (Google Benchmark's --benchmark_out files)
Figures whose benchmarks did not run (skipped, filtered out) are listed as missing.
"""
import json
import sys

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

# (what, measured benchmark, reference benchmark, how the ratio reads, goal)
# "time" ratios are measured time / reference time (lower is better); "speed" ratios are
# reference time / measured time, the measured speed as a share of the reference's.
FIGURES = [
    ("bake kernel, share of a plain copy's speed", "BM_BakeKernel", "BM_PlainCopyOfTheSameBytes",
     "speed", ">= 0.50"),
    ("device draw of 100k triangles from buffer objects / plain OpenGL from buffers",
     "BM_DrawMesh100kTrianglesOffscreen/1", "BM_PlainGlDraw100kTrianglesFromBuffers", "time", "<= 1.50"),
    ("device draw of 100k triangles from client memory / plain OpenGL from buffers",
     "BM_DrawMesh100kTrianglesOffscreen/0", "BM_PlainGlDraw100kTrianglesFromBuffers", "time", "(before)"),
    ("converter, one mesh of 65535 corners: cold memory / warm", "BM_XConvFile/0/1", "BM_XConvFile/0/0",
     "time", "<= 1.50"),
    ("converter, 20 meshes merged: cold memory / warm", "BM_XConvFile/1/1", "BM_XConvFile/1/0", "time",
     "<= 1.50"),
    ("converter whole file (cold) / Assimp reading it (cold)", "BM_XConvFile/0/1", "BM_AssimpReadFile/0/1",
     "time", "(for reference)"),
    ("converter window, details shown (to the result) / without details",
     "BM_WindowConversion/1/iterations:3/manual_time", "BM_WindowConversion/0/iterations:3/manual_time", "time",
     "<= 1.30"),
    ("converter batch of 200 files, --jobs 2 speed-up", "BM_XConvBatchProcess/2/iterations:5",
     "BM_XConvBatchProcess/1/iterations:5", "speed", ">= 1.70"),
    ("editor frame of the demo junction / plain OpenGL of the same triangles", "BM_EditorFrameDemoJunction",
     "BM_PlainGlDemoJunction", "time", "<= 1.50"),
    ("editor frame of 100k triangles / plain OpenGL of the same triangles", "BM_EditorFrame100kTriangles",
     "BM_PlainGl100kTriangles", "time", "<= 1.50"),
]


def load(paths):
    seconds = {}
    for path in paths:
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError) as error:
            print(f"  (cannot read {path}: {error})")
            continue
        medians = {}
        for run in data.get("benchmarks", []):
            if run.get("error_occurred"):
                continue
            unit = UNIT_SECONDS.get(run.get("time_unit", "ns"), 1e-9)
            name = run.get("run_name", run["name"]).replace("/real_time", "")
            if run.get("run_type") == "aggregate":
                if run.get("aggregate_name") == "median":
                    medians[name] = run["real_time"] * unit
            else:
                seconds.setdefault(name, run["real_time"] * unit)
        seconds.update(medians)  # with repetitions, the median of them
    return seconds


def main(paths):
    seconds = load(paths)
    print("== ratios (each against its reference in the same run)")
    for what, measured, reference, kind, goal in FIGURES:
        m, r = seconds.get(measured), seconds.get(reference)
        if m is None or r is None:
            print(f"  {what}: missing ({measured if m is None else reference} did not run)")
            continue
        ratio = m / r if kind == "time" else r / m
        print(f"  {what}: {ratio:.2f}  goal {goal}  ({m * 1e3:.2f} ms against {r * 1e3:.2f} ms)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env bash
# Development only: compares our line recognition with ONNX Runtime's on the
# same lines. Installs onnxruntime-node from npm into a scratch folder (never
# needed by the app or the tests) and has bench_ocr write the line set: 300
# rendered affix lines, each as an image for tessera-ocr and as the identical
# model input for ONNX Runtime. Then, for each SIMD path of ours that this
# processor can run (TESSERA_CPU), the rounds alternate a tessera-ocr process
# and an ONNX Runtime process, each reading every line once in order after
# loading, and the report gives median, mean and 99th-percentile ms per line
# and the peak resident memory of each side's process (getrusage).
#   scripts/dev/compare_onnxruntime.sh [PATH...]   (default: avx512 avx2 baseline)
#   TESSERA_ORT_ROUNDS=N (default 3), TESSERA_ORT_THREADS=N (default 2)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
scratch=${TESSERA_ORT_SCRATCH:-${TMPDIR:-/tmp}/tessera-ort}
bench="$top/build/bench/ocr/bench_ocr"
tool="$top/build/tools/tessera-ocr/tessera-ocr"
model="$top/resources/models/ch_PP-OCRv4_rec_infer.onnx"
keys="$top/resources/models/ppocr_keys_v1.txt"

[ -x "$bench" ] && [ -x "$tool" ] || { echo "build bench_ocr and tessera-ocr first (scripts/setup.sh)" >&2; exit 1; }
mkdir -p "$scratch"
if [ ! -d "$scratch/node_modules/onnxruntime-node" ]; then
  echo "[compare] installing onnxruntime-node into $scratch"
  # The package's install script only fetches optional GPU binaries; the CPU
  # ones ship in the package itself.
  (cd "$scratch" && { [ -f package.json ] || npm init -y >/dev/null; } &&
    npm install --no-audit --no-fund --ignore-scripts onnxruntime-node >/dev/null)
fi
cp "$top/scripts/dev/compare_onnxruntime.js" "$scratch/"
rounds=${TESSERA_ORT_ROUNDS:-3}
threads=${TESSERA_ORT_THREADS:-2}
paths=("$@")
if [ ${#paths[@]} -eq 0 ]; then
  paths=(baseline)
  grep -qw avx2 /proc/cpuinfo && grep -qw fma /proc/cpuinfo && paths=(avx2 "${paths[@]}")
  grep -qw avx512f /proc/cpuinfo && paths=(avx512 "${paths[@]}")
fi

lines="$scratch/lines"
out="$scratch/rounds"
rm -rf "$lines" "$out"
mkdir -p "$out"
"$bench" --export-lines "$lines" >/dev/null
for p in "${paths[@]}"; do
  for r in $(seq 1 "$rounds"); do
    TESSERA_CPU=$p OPENCV_FOR_THREADS_NUM=$threads "$tool" --peak-memory "$lines"/*.png \
      >"$out/ours_${p}_$r.tsv" 2>"$out/ours_${p}_$r.err"
    peak=$(sed -n 's/^tessera-ocr: peak resident memory \([0-9]*\) KiB$/\1/p' "$out/ours_${p}_$r.err")
    printf '# peak_kib\t%s\n' "$peak" >>"$out/ours_${p}_$r.tsv"
    node "$scratch/compare_onnxruntime.js" measure "$model" "$keys" "$lines" "$threads" \
      >"$out/ort_${p}_$r.tsv"
  done
done
node "$scratch/compare_onnxruntime.js" report "$lines" "$out" "${paths[@]}"

#!/usr/bin/env bash
# Development only: compares our line recognition time with ONNX Runtime's on
# identical model inputs. Installs onnxruntime-node from npm into a scratch
# folder (never needed by the app or the tests), has bench_ocr write the
# benchmark lines' inputs and our times, and prints our time / ONNX Runtime's
# time per input width, for one and for two threads. The rounds alternate
# ours and ONNX Runtime's, and each side's best round counts, so that load
# from other work on a shared machine weighs on both alike.
#   scripts/dev/compare_onnxruntime.sh [THREADS...]   (default: 1 2)
#   TESSERA_ORT_ROUNDS=N (default 3)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
scratch=${TESSERA_ORT_SCRATCH:-${TMPDIR:-/tmp}/tessera-ort}
bench="$top/build/bench/ocr/bench_ocr"
model="$top/resources/models/ch_PP-OCRv4_rec_infer.onnx"
keys="$top/resources/models/ppocr_keys_v1.txt"

[ -x "$bench" ] || { echo "build bench_ocr first (scripts/setup.sh)" >&2; exit 1; }
mkdir -p "$scratch"
if [ ! -d "$scratch/node_modules/onnxruntime-node" ]; then
  echo "[compare] installing onnxruntime-node into $scratch"
  # The package's install script only fetches optional GPU binaries; the CPU
  # ones ship in the package itself.
  (cd "$scratch" && { [ -f package.json ] || npm init -y >/dev/null; } &&
    npm install --no-audit --no-fund --ignore-scripts onnxruntime-node >/dev/null)
fi
cp "$top/scripts/dev/compare_onnxruntime.js" "$scratch/"
threads=("$@")
[ ${#threads[@]} -gt 0 ] || threads=(1 2)
rounds=${TESSERA_ORT_ROUNDS:-3}
for t in "${threads[@]}"; do
  dirs=()
  for r in $(seq 1 "$rounds"); do
    lines="$scratch/lines_t${t}_r$r"
    rm -rf "$lines"
    "$bench" --export-lines "$lines" --threads "$t" >/dev/null 2>&1
    node "$scratch/compare_onnxruntime.js" measure "$model" "$keys" "$lines" "$t"
    dirs+=("$lines")
  done
  node "$scratch/compare_onnxruntime.js" report "$t" "${dirs[@]}"
done

// Times ONNX Runtime on the line set that bench_ocr --export-lines wrote, and
// reports both sides per SIMD path of ours.
//   node compare_onnxruntime.js measure MODEL KEYS LINES THREADS > ORT.tsv
//   node compare_onnxruntime.js report LINES OUT PATH...
// measure reads every line once, in order, as a run would (after one read of
// an empty line, as our engine does when it loads), and ends with its peak
// resident memory. report takes, per line, the median of the rounds of each
// side, then the median, mean and 99th percentile over the lines.
const fs = require('fs');
const path = require('path');

function quantile(xs, q) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
}
const median = (xs) => quantile(xs, 0.5);
const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;

function readBlob(file) {
  const buf = fs.readFileSync(file);
  const shape = Array.from(new Int32Array(buf.buffer.slice(buf.byteOffset, buf.byteOffset + 16)));
  const data = new Float32Array(buf.buffer.slice(buf.byteOffset + 16, buf.byteOffset + buf.length));
  return { shape, data };
}

async function measure(model, keysFile, dir, threads) {
  const ort = require('onnxruntime-node');
  const keys = fs.readFileSync(keysFile, 'utf8').split('\n').map((l) => l.replace(/\r$/, ''));
  if (keys[keys.length - 1] === '') keys.pop();
  const session = await ort.InferenceSession.create(model, {
    intraOpNumThreads: threads, interOpNumThreads: 1, executionMode: 'sequential',
  });
  const input = session.inputNames[0];
  const empty = new ort.Tensor('float32', new Float32Array(3 * 48 * 64), [1, 3, 48, 64]);
  await session.run({ [input]: empty });
  let table = 'name\tms\ttext\n';
  for (const file of fs.readdirSync(dir).filter((f) => f.endsWith('.bin')).sort()) {
    const { shape, data } = readBlob(path.join(dir, file));
    const feeds = { [input]: new ort.Tensor('float32', data, shape) };
    const t0 = process.hrtime.bigint();
    const out = await session.run(feeds);
    const ms = Number(process.hrtime.bigint() - t0) / 1e6;
    // Greedy CTC, as our decoder does, to check that both read the same text.
    const probs = out[session.outputNames[0]];
    const [, steps, classes] = probs.dims;
    let text = '';
    let prev = -1;
    for (let t = 0; t < steps; t++) {
      let best = 0;
      for (let c = 1; c < classes; c++) if (probs.data[t * classes + c] > probs.data[t * classes + best]) best = c;
      if (best !== 0 && best !== prev) text += best <= keys.length ? keys[best - 1] : ' ';
      prev = best;
    }
    table += `${file.replace(/\.bin$/, '')}\t${ms.toFixed(2)}\t${text}\n`;
  }
  process.stdout.write(table);
  process.stdout.write(`# peak_kib\t${process.resourceUsage().maxRSS}\n`);
}

// A side's round: per line name, ms and text, and the peak memory in KiB.
function readRound(file, ours) {
  const lines = new Map();
  let peak = NaN;
  for (const row of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!row) continue;
    const f = row.split('\t');
    if (row.startsWith('# peak_kib')) peak = Number(f[1]);
    else if (ours) lines.set(path.basename(f[0], '.png'), { ms: Number(f[3]), text: f[1] });
    else if (f[0] !== 'name') lines.set(f[0], { ms: Number(f[1]), text: f[2] || '' });
  }
  return { lines, peak };
}

function report(dir, out, paths) {
  const info = new Map();
  for (const row of fs.readFileSync(path.join(dir, 'lines.tsv'), 'utf8').trim().split('\n').slice(1)) {
    const [name, height, width, kind, text] = row.split('\t');
    info.set(name, { height: Number(height), width: Number(width), joined: kind === 'joined', text });
  }
  const fmt = (x) => x.toFixed(1);
  const mib = (kib) => (kib / 1024).toFixed(0);
  let firstTexts = null;
  for (const p of paths) {
    // The path's own rounds only: "avx512" must not take "avx512_bf16"'s.
    const round = new RegExp(`^ours_${p}_\\d+\\.tsv$`);
    const rounds = fs.readdirSync(out).filter((f) => round.test(f)).sort();
    const ours = rounds.map((f) => readRound(path.join(out, f), true));
    const theirs = rounds.map((f) => readRound(path.join(out, f.replace(/^ours_/, 'ort_')), false));
    const names = [...info.keys()].filter((n) => ours.every((r) => r.lines.has(n)) && theirs.every((r) => r.lines.has(n)));
    const per = (side) => names.map((n) => median(side.map((r) => r.lines.get(n).ms)));
    const o = per(ours);
    const t = per(theirs);
    const texts = names.map((n) => ours[0].lines.get(n).text);
    const sameAsOrt = names.filter((n, i) => texts[i] === theirs[0].lines.get(n).text).length;
    const exact = names.filter((n, i) => texts[i] === info.get(n).text).length;
    console.log(`\n== path ${p}: ${rounds.length} rounds, ${names.length} lines; ours exact ${exact}, same text as ONNX Runtime ${sameAsOrt}` +
      (firstTexts ? `, same texts as path ${paths[0]} ${texts.filter((x, i) => x === firstTexts[i]).length}` : ''));
    if (!firstTexts) firstTexts = texts;
    console.log('side\tmedian_ms\tmean_ms\tp99_ms\tmax_ms\tpeak_MiB');
    const row = (label, xs, side) => console.log(`${label}\t${fmt(median(xs))}\t${fmt(mean(xs))}\t` +
      `${fmt(quantile(xs, 0.99))}\t${fmt(Math.max(...xs))}\t${mib(median(side.map((r) => r.peak)))}`);
    row('ours', o, ours);
    row('onnxrt', t, theirs);
    console.log(`ratio\t${(median(o) / median(t)).toFixed(2)}\t${(mean(o) / mean(t)).toFixed(2)}\t` +
      `${(quantile(o, 0.99) / quantile(t, 0.99)).toFixed(2)}`);
    // Stalls: the game's lines per height (the joined lines are far wider
    // and are there for the memory of the widest inputs).
    console.log('height\tlines\tours_median\tours_max\tmax/median\tort_median\tort_max\tort_max/median');
    for (const h of [...new Set(names.map((n) => info.get(n).height))].sort((a, b) => a - b)) {
      const idx = names.map((n, i) => (info.get(n).height === h && !info.get(n).joined ? i : -1)).filter((i) => i >= 0);
      const oh = idx.map((i) => o[i]);
      const th = idx.map((i) => t[i]);
      console.log(`${h}\t${idx.length}\t${fmt(median(oh))}\t${fmt(Math.max(...oh))}\t` +
        `${(Math.max(...oh) / median(oh)).toFixed(2)}\t${fmt(median(th))}\t${fmt(Math.max(...th))}\t` +
        `${(Math.max(...th) / median(th)).toFixed(2)}`);
    }
    // After scaling every line is 48 px high, so a line's work is set by its
    // input width: each line against the median of the lines of its width
    // (widths with at least three lines) shows a stall apart from length.
    const worst = (xs) => {
      let w = { ratio: 0, name: '' };
      for (const width of new Set(names.map((n) => info.get(n).width))) {
        const idx = names.map((n, i) => (info.get(n).width === width ? i : -1)).filter((i) => i >= 0);
        if (idx.length < 3) continue;
        const m = median(idx.map((i) => xs[i]));
        for (const i of idx) if (xs[i] / m > w.ratio) w = { ratio: xs[i] / m, name: `${names[i]} (${width} px)` };
      }
      return w;
    };
    const ow = worst(o);
    const tw = worst(t);
    console.log(`worst line / median of its width\tours ${ow.ratio.toFixed(2)} at ${ow.name}\t` +
      `ONNX Runtime ${tw.ratio.toFixed(2)} at ${tw.name}`);
    const wide = names.map((n, i) => (info.get(n).joined ? i : -1)).filter((i) => i >= 0);
    if (wide.length) {
      const widths = wide.map((i) => info.get(names[i]).width);
      console.log(`joined lines\t${wide.length}, widths ${Math.min(...widths)} to ${Math.max(...widths)} px: ` +
        `ours max ${fmt(Math.max(...wide.map((i) => o[i])))} ms, ONNX Runtime max ${fmt(Math.max(...wide.map((i) => t[i])))} ms`);
    }
  }
}

async function main() {
  const [mode, ...args] = process.argv.slice(2);
  if (mode === 'measure') {
    const [model, keys, dir, threads] = args;
    await measure(model, keys, dir, Number(threads || 2));
  } else if (mode === 'report') {
    const [dir, out, ...paths] = args;
    report(dir, out, paths);
  } else {
    console.error('usage: compare_onnxruntime.js measure MODEL KEYS LINES THREADS | report LINES OUT PATH...');
    process.exit(2);
  }
}

main().catch((e) => { console.error(e); process.exit(1); });

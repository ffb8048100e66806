// Times ONNX Runtime on the model inputs that bench_ocr --export-lines wrote,
// and prints our time / ONNX Runtime's time per input width.
//   node compare_onnxruntime.js measure MODEL KEYS DIR THREADS
//   node compare_onnxruntime.js report THREADS DIR...
// Each read is timed 15 times; the median of its CPU time (process-wide, all
// threads) and of its wall time is kept, and across rounds the best one.
const fs = require('fs');
const path = require('path');
const ort = require('onnxruntime-node');

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

function readTable(file) {
  const rows = new Map();
  for (const line of fs.readFileSync(file, 'utf8').trim().split('\n').slice(1)) {
    const [name, width, cpuMs, wallMs, text] = line.split('\t');
    rows.set(name, { width: Number(width), cpuMs: Number(cpuMs), wallMs: Number(wallMs), text: text || '' });
  }
  return rows;
}

// measure: times ONNX Runtime on one round's inputs, writes ort.tsv beside ours.tsv.
async function measure(model, keysFile, dir, threads) {
  const keys = fs.readFileSync(keysFile, 'utf8').split('\n').map((l) => l.replace(/\r$/, ''));
  if (keys[keys.length - 1] === '') keys.pop();
  const session = await ort.InferenceSession.create(model, {
    intraOpNumThreads: threads, interOpNumThreads: 1, executionMode: 'sequential',
  });
  let table = 'name\twidth\tcpu_ms\twall_ms\ttext\n';
  for (const file of fs.readdirSync(dir).filter((f) => f.endsWith('.bin')).sort()) {
    const name = file.replace(/\.bin$/, '');
    const buf = fs.readFileSync(path.join(dir, file));
    const shape = Array.from(new Int32Array(buf.buffer.slice(buf.byteOffset, buf.byteOffset + 16)));
    const data = new Float32Array(buf.buffer.slice(buf.byteOffset + 16, buf.byteOffset + buf.length));
    const feeds = { [session.inputNames[0]]: new ort.Tensor('float32', data, shape) };
    let out;
    for (let k = 0; k < 3; k++) out = await session.run(feeds);
    const cpu = [];
    const wall = [];
    for (let k = 0; k < 15; k++) {
      const c0 = process.cpuUsage();
      const t0 = process.hrtime.bigint();
      out = await session.run(feeds);
      wall.push(Number(process.hrtime.bigint() - t0) / 1e6);
      const c = process.cpuUsage(c0);
      cpu.push((c.user + c.system) / 1000);
    }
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
    table += `${name}\t${shape[3]}\t${median(cpu)}\t${median(wall)}\t${text}\n`;
  }
  fs.writeFileSync(path.join(dir, 'ort.tsv'), table);
}

// report: per line, the best round of each side (the rounds alternate ours
// and ONNX Runtime, so both meet the same spells of load from other work).
function report(threads, dirs) {
  const best = new Map();
  let same = 0;
  let total = 0;
  for (const dir of dirs) {
    const ours = readTable(path.join(dir, 'ours.tsv'));
    const theirs = readTable(path.join(dir, 'ort.tsv'));
    for (const [name, o] of ours) {
      const r = theirs.get(name);
      total++;
      if (r && r.text === o.text) same++;
      else console.log(`differs: ${name} ours '${o.text}' onnxruntime '${r ? r.text : '?'}'`);
      const b = best.get(name) || { width: o.width, oc: Infinity, ow: Infinity, rc: Infinity, rw: Infinity };
      b.oc = Math.min(b.oc, o.cpuMs); b.ow = Math.min(b.ow, o.wallMs);
      b.rc = Math.min(b.rc, r.cpuMs); b.rw = Math.min(b.rw, r.wallMs);
      best.set(name, b);
    }
  }
  console.log(`threads ${threads}; ${dirs.length} rounds; same text on ${same} of ${total} reads`);
  console.log('width\tlines\tours_cpu_ms\tort_cpu_ms\tratio_cpu\tours_wall_ms\tort_wall_ms\tratio_wall');
  const byWidth = new Map();
  for (const b of best.values()) {
    if (!byWidth.has(b.width)) byWidth.set(b.width, []);
    byWidth.get(b.width).push(b);
  }
  const row = (label, list) => {
    const oc = median(list.map((b) => b.oc)), rc = median(list.map((b) => b.rc));
    const ow = median(list.map((b) => b.ow)), rw = median(list.map((b) => b.rw));
    console.log(`${label}\t${list.length}\t${oc.toFixed(1)}\t${rc.toFixed(1)}\t${(oc / rc).toFixed(2)}\t` +
      `${ow.toFixed(1)}\t${rw.toFixed(1)}\t${(ow / rw).toFixed(2)}`);
  };
  for (const [w, list] of [...byWidth.entries()].sort((a, b) => a[0] - b[0])) row(String(w), list);
  row('all', [...best.values()]);
}

async function main() {
  const [mode, ...args] = process.argv.slice(2);
  if (mode === 'measure') {
    const [model, keys, dir, threads] = args;
    await measure(model, keys, dir, Number(threads || 1));
  } else if (mode === 'report') {
    const [threads, ...dirs] = args;
    report(threads, dirs);
  } else {
    console.error('usage: compare_onnxruntime.js measure MODEL KEYS DIR THREADS | report THREADS DIR...');
    process.exit(2);
  }
}

main().catch((e) => { console.error(e); process.exit(1); });

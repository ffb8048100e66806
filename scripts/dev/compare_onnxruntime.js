// Times ONNX Runtime on the model inputs that bench_ocr --export-lines wrote,
// and prints our time / ONNX Runtime's time per input width.
//   node compare_onnxruntime.js MODEL KEYS DIR THREADS
// Times are medians of per-run CPU time (process.cpuUsage), which the other
// work on a shared machine disturbs far less than wall time; wall-time
// medians are printed beside them.
const fs = require('fs');
const path = require('path');
const ort = require('onnxruntime-node');

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

async function main() {
  const [model, keysFile, dir, threadsArg] = process.argv.slice(2);
  const threads = Number(threadsArg || 1);
  const keys = fs.readFileSync(keysFile, 'utf8').split('\n').map((l) => l.replace(/\r$/, ''));
  if (keys[keys.length - 1] === '') keys.pop();
  const session = await ort.InferenceSession.create(model, {
    intraOpNumThreads: threads, interOpNumThreads: 1, executionMode: 'sequential',
  });
  const ours = new Map();
  for (const line of fs.readFileSync(path.join(dir, 'ours.tsv'), 'utf8').trim().split('\n').slice(1)) {
    const [name, width, cpuMs, wallMs, text] = line.split('\t');
    ours.set(name, { width: Number(width), cpuMs: Number(cpuMs), wallMs: Number(wallMs), text: text || '' });
  }
  const byWidth = new Map();
  let same = 0;
  let total = 0;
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
    // Greedy CTC, as our decoder does, to check both read the same text.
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
    const mine = ours.get(name);
    total++;
    if (mine && mine.text === text) same++;
    else console.log(`differs: ${name} ours '${mine ? mine.text : '?'}' onnxruntime '${text}'`);
    const w = shape[3];
    if (!byWidth.has(w)) byWidth.set(w, { oursCpu: [], ortCpu: [], oursWall: [], ortWall: [] });
    const e = byWidth.get(w);
    e.oursCpu.push(mine.cpuMs);
    e.oursWall.push(mine.wallMs);
    e.ortCpu.push(median(cpu));
    e.ortWall.push(median(wall));
  }
  console.log(`threads ${threads}; same text on ${same} of ${total} inputs`);
  console.log('width\tlines\tours_cpu_ms\tort_cpu_ms\tratio_cpu\tours_wall_ms\tort_wall_ms\tratio_wall');
  const all = { oc: [], rc: [], ow: [], rw: [] };
  for (const [w, e] of [...byWidth.entries()].sort((a, b) => a[0] - b[0])) {
    const oc = median(e.oursCpu), rc = median(e.ortCpu), ow = median(e.oursWall), rw = median(e.ortWall);
    all.oc.push(...e.oursCpu); all.rc.push(...e.ortCpu); all.ow.push(...e.oursWall); all.rw.push(...e.ortWall);
    console.log(`${w}\t${e.oursCpu.length}\t${oc.toFixed(1)}\t${rc.toFixed(1)}\t${(oc / rc).toFixed(2)}\t${ow.toFixed(1)}\t${rw.toFixed(1)}\t${(ow / rw).toFixed(2)}`);
  }
  const oc = median(all.oc), rc = median(all.rc), ow = median(all.ow), rw = median(all.rw);
  console.log(`all\t${all.oc.length}\t${oc.toFixed(1)}\t${rc.toFixed(1)}\t${(oc / rc).toFixed(2)}\t${ow.toFixed(1)}\t${rw.toFixed(1)}\t${(ow / rw).toFixed(2)}`);
}

main().catch((e) => { console.error(e); process.exit(1); });

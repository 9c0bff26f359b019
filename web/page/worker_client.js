// The module runs in a worker, a fresh one for each file opened: closing a
// file ends its worker, which gives back all its memory (WebAssembly
// memory never shrinks in place) and every symbol it met. The worker's
// source is the page's own (stashbox_page.js), as a Blob URL: a worker
// loaded by path is refused from file://.
let sourceUrl = null;

function workerUrl() {
  if (!sourceUrl) {
    // eslint-disable-next-line no-undef
    const text = stashboxWorkerSource.toString();
    const body = text.slice(text.indexOf('{') + 1, text.lastIndexOf('}'));
    sourceUrl = URL.createObjectURL(new Blob([body], { type: 'text/javascript' }));
  }
  return sourceUrl;
}

export class FileWorker {
  constructor() {
    this.worker = new Worker(workerUrl());
    this.next = 1;
    this.waiting = new Map();
    this.onProgress = () => {};
    this.worker.onmessage = (event) => {
      const { seq, answer, error, progress } = event.data;
      if (progress !== undefined) { this.onProgress(progress); return; }
      const waiting = this.waiting.get(seq);
      this.waiting.delete(seq);
      if (!waiting) return;
      if (error) waiting.reject(Object.assign(new Error(error.message), error));
      else waiting.resolve(answer);
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.fail(new Error(`the module's worker stopped: ${event.message || 'it could not start'}`));
    };
    // A message that cannot be read fails what waits, rather than leaving
    // it waiting for ever.
    this.worker.onmessageerror = () => this.fail(new Error('a message of the module\'s worker could not be read'));
    this.started = this.request('start');
    // A worker closed before it started (an opening cancelled, the spare
    // never used) rejects its start with no one waiting for it.
    this.started.catch(() => {});
  }

  // Its answer; the promise's seq names the request (for stop).
  request(op, args = {}, transfer = []) {
    const seq = this.next++;
    const answer = new Promise((resolve, reject) => {
      if (this.closed) { reject(Object.assign(new Error('cancelled'), { cancelled: true })); return; }
      this.waiting.set(seq, { resolve, reject });
      try {
        this.worker.postMessage({ ...args, seq, op }, transfer);
      } catch (error) {
        this.waiting.delete(seq);
        reject(error);
      }
    });
    answer.seq = seq;
    return answer;
  }

  // Stops a search the worker is running (it answers {stopped: true}).
  stop(seq) {
    if (!this.closed) this.worker.postMessage({ op: 'stop', search: seq });
  }

  fail(error) {
    for (const { reject } of this.waiting.values()) reject(error);
    this.waiting.clear();
  }

  close() {
    this.closed = true;
    this.worker.terminate();
    this.fail(Object.assign(new Error('cancelled'), { cancelled: true }));
  }
}

// One worker kept started ahead, so that opening a file waits for no
// WebAssembly to compile.
let spare = null;
export function takeWorker() {
  const worker = spare || new FileWorker();
  spare = null;
  return worker;
}
export function prepareSpare() {
  if (!spare) spare = new FileWorker();
}

export async function spareReady() {
  prepareSpare();
  await spare.started;
}

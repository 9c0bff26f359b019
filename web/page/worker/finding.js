// Search by key, by text or by bytes, and the bytes at an offset read as
// numbers. A search runs in slices of about 50 ms: between them the worker
// reads its messages, so that the page can stop it (ending the worker
// would lose the file and its edits), and says how far it has come.
import { file } from './file_state.js';
import { lineOfOffset, rowOfOffset } from './byte_lines.js';

// The text a node is searched by: a string's or a symbol's own characters,
// any other leaf's JSON.
function searchText(node) {
  if (node.kind === 'record') return node.text;
  if (node.kind !== 'leaf') return '';
  const j = node.json;
  if (j[0] === '"') return JSON.parse(j);
  if (j.startsWith('{"symbol":')) return JSON.parse(j).symbol;
  return j;
}

const SLICE_MS = 50;
// The search being stopped: its request's number (stop() comes from the
// page between the slices).
const search = { running: 0, stopped: 0 };
export function stopSearch(seq) { if (search.running === seq) search.stopped = seq; }

const pause = () => new Promise((resolve) => { setTimeout(resolve, 0); });

// Runs visit(k) for k from 1 to total until it answers true; false when it
// was stopped. progress(done, total) after each slice.
async function sliced(seq, total, visit, progress) {
  search.running = seq;
  search.stopped = 0;
  try {
    let sliceStart = performance.now();
    for (let k = 1; k <= total; ++k) {
      if (visit(k)) return { found: k };
      if ((k & 1023) === 0 && performance.now() - sliceStart > SLICE_MS) {
        progress(k, total);
        await pause();
        if (search.stopped === seq) return { stopped: true };
        sliceStart = performance.now();
      }
    }
    return { found: 0 };
  } finally {
    search.running = 0;
  }
}

// The next node (or the previous, `back`) after the node `fromId` whose
// key or value holds the text, in the file's order, round the end.
export async function findNode(query, by, fromId, back, seq, progress) {
  if (!file.root || query === '') return { id: 0 };
  const wanted = query.toLowerCase();
  // The entries in the file's order; a property stands with its value.
  const entries = [];
  const stack = [file.root];
  while (stack.length) {
    const n = stack.pop();
    entries.push(n);
    if (n.items) for (let i = n.items.length - 1; i >= 0; --i) stack.push(n.items[i]);
  }
  const matches = (n) => {
    if (by === 'key') return Boolean(n.key) && searchText(n.key).toLowerCase().includes(wanted);
    return searchText(n).toLowerCase().includes(wanted);
  };
  const start = entries.findIndex((n) => n.id === fromId);
  const at = (k) => ((start < 0 ? (back ? 0 : -1) : start) + (back ? -k : k) + entries.length * 2) % entries.length;
  const outcome = await sliced(seq, entries.length, (k) => matches(entries[at(k)]), progress);
  if (outcome.stopped) return { stopped: true };
  return { id: outcome.found ? entries[at(outcome.found)].id : 0 };
}

// "0a 0B", "0a0b", "0x0a 0x0b": the bytes, or null.
export function parseHex(text) {
  const digits = text.replace(/0x/gi, '').replace(/[\s,]/g, '');
  if (digits === '' || digits.length % 2 || /[^0-9a-f]/i.test(digits)) return null;
  const out = new Uint8Array(digits.length / 2);
  for (let i = 0; i < out.length; ++i) out[i] = parseInt(digits.slice(2 * i, 2 * i + 2), 16);
  return out;
}

export async function findBytes(text, from, back, seq, progress) {
  const needle = parseHex(text);
  if (!needle) return { error: 'bytes are hex digits in pairs, such as 00 03 or 0x0a0b' };
  const hay = file.bytes;
  const last = hay.length - needle.length;
  if (last < 0) return { offset: -1 };
  const first = needle[0];
  const matchesAt = (i) => {
    if (hay[i] !== first) return false;
    for (let k = 1; k < needle.length; ++k) if (hay[i + k] !== needle[k]) return false;
    return true;
  };
  const at = (k) => (((from < 0 ? (back ? 0 : -1) : from) + (back ? -k : k)) % (last + 1) + last + 1) % (last + 1);
  const outcome = await sliced(seq, last + 1, (k) => matchesAt(at(k)), progress);
  if (outcome.stopped) return { stopped: true };
  if (!outcome.found) return { offset: -1 };
  const i = at(outcome.found);
  return { offset: i, line: lineOfOffset(i), row: rowOfOffset(i) };
}

// The bytes at an offset read as numbers of every width, in the byte
// order asked for (the format's own is big-endian); 64-bit integers as
// BigInt, which the page's messages carry whole.
export function decodeAt(offset, littleEndian = false) {
  const b = file.bytes;
  const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const has = (n) => offset >= 0 && offset + n <= b.length;
  const out = { offset, littleEndian };
  if (has(1)) { out.int8 = view.getInt8(offset); out.uint8 = view.getUint8(offset); }
  if (has(2)) {
    out.int16 = view.getInt16(offset, littleEndian);
    out.uint16 = view.getUint16(offset, littleEndian);
    // A symbol index is the format's, big-endian whatever the order shown.
    const index = view.getUint16(offset);
    const name = file.symbols[index];
    out.symbol = name !== undefined ? `${index} ${name}` : `${index} (no such symbol)`;
  }
  if (has(4)) {
    out.int32 = view.getInt32(offset, littleEndian);
    out.uint32 = view.getUint32(offset, littleEndian);
    out.float32 = view.getFloat32(offset, littleEndian);
  }
  if (has(8)) {
    out.int64 = view.getBigInt64(offset, littleEndian);
    out.uint64 = view.getBigUint64(offset, littleEndian);
    out.float = view.getFloat64(offset, littleEndian);
  }
  return out;
}

// The bytes from start to end (not included) as hex pairs.
export function hexOf(start, end) {
  const parts = [];
  const bytes = file.bytes.subarray(Math.max(0, start), Math.min(file.bytes.length, end));
  for (const byte of bytes) parts.push(byte.toString(16).padStart(2, '0').toUpperCase());
  return parts.join(' ');
}

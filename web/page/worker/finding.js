// Search by key, by text or by bytes, and the bytes at an offset read as
// the format's numbers.
import { file } from './file_state.js';
import { forEachNode } from './lossless.js';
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

// The next node (or the previous, `back`) after the node `fromId` whose
// key or value holds the text, in the file's order, round the end.
export function findNode(query, by, fromId, back) {
  if (!file.root || query === '') return null;
  const wanted = query.toLowerCase();
  const entries = [];
  forEachNode(file.root, (n) => {
    if (n.parent && n.parent.kind === 'proplist' && !n.parent.items.includes(n)) return;  // properties
    entries.push(n);
  });
  const matches = (n) => {
    if (by === 'key') return Boolean(n.key) && searchText(n.key).toLowerCase().includes(wanted);
    return searchText(n).toLowerCase().includes(wanted);
  };
  let start = entries.findIndex((n) => n.id === fromId);
  for (let k = 1; k <= entries.length; ++k) {
    const i = ((start < 0 ? (back ? 0 : -1) : start) + (back ? -k : k) + entries.length * 2) % entries.length;
    if (matches(entries[i])) return entries[i].id;
  }
  return null;
}

// "0a 0B", "0a0b", "0x0a 0x0b": the bytes, or null.
export function parseHex(text) {
  const digits = text.replace(/0x/gi, '').replace(/[\s,]/g, '');
  if (digits === '' || digits.length % 2 || /[^0-9a-f]/i.test(digits)) return null;
  const out = new Uint8Array(digits.length / 2);
  for (let i = 0; i < out.length; ++i) out[i] = parseInt(digits.slice(2 * i, 2 * i + 2), 16);
  return out;
}

export function findBytes(text, from, back) {
  const needle = parseHex(text);
  if (!needle) return { error: 'bytes are hex digits in pairs, such as 00 03 or 0x0a0b' };
  const hay = file.bytes;
  const last = hay.length - needle.length;
  const at = (i) => { for (let k = 0; k < needle.length; ++k) if (hay[i + k] !== needle[k]) return false; return true; };
  for (let k = 1; k <= last + 1; ++k) {
    const i = (((from < 0 ? (back ? 0 : -1) : from) + (back ? -k : k)) % (last + 1) + last + 1) % (last + 1);
    if (at(i)) return { offset: i, line: lineOfOffset(i), row: rowOfOffset(i) };
  }
  return { offset: -1 };
}

// The bytes at an offset as the format reads its numbers: big-endian.
export function decodeAt(offset) {
  const b = file.bytes;
  const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const has = (n) => offset >= 0 && offset + n <= b.length;
  const out = { offset };
  if (has(2)) {
    out.int16 = view.getInt16(offset);
    out.uint16 = view.getUint16(offset);
    const name = file.symbols[out.uint16];
    out.symbol = name !== undefined ? `${out.uint16} ${name}` : `${out.uint16} (no such symbol)`;
  }
  if (has(4)) { out.int32 = view.getInt32(offset); out.uint32 = view.getUint32(offset); }
  if (has(8)) out.float = view.getFloat64(offset);
  return out;
}

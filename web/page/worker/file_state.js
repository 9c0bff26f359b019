// The one file this worker holds: its bytes, the explainer's rows, the
// value's nodes mapped to their records, and for a damaged file the
// records read before the damage as a tree of their own. A worker holds
// one file from its opening to its closing, so nothing of one file can
// show under another's name.
import { makeNode, parseLossless, forEachNode } from './lossless.js';

export const BYTES_PER_LINE = 16;

export const file = {
  sb: null,
  name: '',
  bytes: new Uint8Array(0),
  rows: [],            // {offset, length, meaning, depth, record, node, end}
  lineStarts: new Float64Array(1),
  lineCount: 0,
  damage: null,        // {offset, code, what} of the explainer
  failure: null,       // the load's error, as data
  root: null,          // the value's node, or the partial tree's
  editable: false,     // false for a damaged file's records
  summary: '',
  symbols: [],         // the names of the symbol table, by index
  byteText: [],        // the character the module reads each byte of a text as
};

// A stashBox file begins with its version, a zero byte first; JSON text
// never holds one. Whatever its name, a file is JSON when its first byte
// past white space opens a JSON value.
export function looksLikeJson(bytes) {
  let i = 0;
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) i = 3;
  while (i < bytes.length && (bytes[i] === 0x20 || bytes[i] === 0x09 || bytes[i] === 0x0a || bytes[i] === 0x0d)) ++i;
  if (i >= bytes.length) return false;
  return '[{"-0123456789nt'.includes(String.fromCharCode(bytes[i]));
}

// The explainer's rows for the bytes, each record's end, the lines of the
// Bytes pane.
export function explainBytes(bytes) {
  const rows = file.sb.explain(bytes);
  file.bytes = bytes;
  file.rows = rows;
  file.summary = rows.summary;
  file.byteText = rows.byteText;
  file.damage = rows.damage || null;
  const starts = new Float64Array(rows.length + 1);
  let lines = 0;
  for (let r = 0; r < rows.length; ++r) {
    starts[r] = lines;
    lines += Math.max(1, Math.ceil(rows[r].length / BYTES_PER_LINE));
  }
  starts[rows.length] = lines;
  if (file.damage) lines += 1;  // the line that says what the damage is
  file.lineStarts = starts;
  file.lineCount = lines;
  // Where each record ends: at the next record of its depth or less, the
  // last ones where the value ends.
  let valueEnd = bytes.length;
  for (let r = 1; r < rows.length; ++r) {
    if (!rows[r].record && rows[r - 1].record) { valueEnd = rows[r].offset; break; }
  }
  const open = [];
  for (let r = 0; r < rows.length; ++r) {
    const row = rows[r];
    row.node = null;
    row.end = row.offset + row.length;
    if (!row.record) continue;
    while (open.length && rows[open[open.length - 1]].depth >= row.depth) rows[open.pop()].end = row.offset;
    open.push(r);
  }
  while (open.length) rows[open.pop()].end = valueEnd;
  file.symbols = [];
  for (const row of rows) {
    const m = /^symbol (\d+): length \d+, (.*)$/.exec(row.meaning);
    if (!row.record && m) file.symbols[Number(m[1])] = m[2];
  }
}

// The value's nodes to the records, which stand in the same order.
export function mapRecords() {
  if (!file.root) return;
  const rows = file.rows;
  let r = 0;
  forEachNode(file.root, (n) => {
    while (r < rows.length && !rows[r].record) ++r;
    n.row = r < rows.length ? r : -1;
    if (r < rows.length) rows[r++].node = n;
    n.kind0 = n.row >= 0 ? rows[n.row].kind : '';
  });
}

// A damaged file's records as a tree: each record under the last one of
// the depth above it, a property's record beside its value.
function recordTree() {
  let root = null;
  const open = [];
  for (let r = 0; r < file.rows.length; ++r) {
    const row = file.rows[r];
    if (!row.record) continue;
    while (open.length && open[open.length - 1].depth >= row.depth) open.pop();
    const parent = open.length ? open[open.length - 1].node : null;
    const node = makeNode('record', parent);
    node.items = [];
    node.text = row.meaning;
    node.row = r;
    node.kind0 = row.kind;
    row.node = node;
    if (parent) parent.items.push(node); else if (!root) root = node;
    open.push({ depth: row.depth, node });
  }
  return root;
}

export function errorData(error) {
  const out = { code: error.code, message: error.message };
  for (const key of ['offset', 'line', 'column', 'pointer', 'what', 'limit', 'side']) {
    if (error[key] !== undefined) out[key] = error[key];
  }
  return out;
}

// Opens bytes (or JSON text, saved through the module first).
export function openFile(bytes, name, progress) {
  file.name = name;
  if (looksLikeJson(bytes)) {
    progress('reading the JSON');
    let saved;
    try {
      saved = file.sb.save(new TextDecoder().decode(bytes));
    } catch (error) {
      file.failure = errorData(error);
      file.root = null;
      explainBytes(new Uint8Array(0));
      file.lineCount = 0;
      file.damage = null;
      return { json: true };
    }
    bytes = saved;
    file.name = name.replace(/\.json$/i, '') + (/\.json$/i.test(name) ? '.sbx' : '');
  }
  progress('loading the value');
  let json = null;
  try {
    json = file.sb.load(bytes);
    file.failure = null;
  } catch (error) {
    file.failure = errorData(error);
  }
  progress('explaining the bytes');
  explainBytes(bytes);
  progress('building the tree');
  if (json !== null) {
    file.root = parseLossless(json.trim());
    file.editable = true;
    mapRecords();
  } else {
    file.root = recordTree();
    file.editable = false;
  }
  if (file.root) file.root.expanded = true;
  return { json: false };
}

// The worker that runs the module for one file: the page sends it
// requests {id, op, ...} and gets back {id, answer} or {id, error}, and
// {progress} while it opens or saves. The module and this code come from
// the page itself (a Blob URL), so the page works opened from file://.
import { file, openFile, errorData, BYTES_PER_LINE } from './file_state.js';
import { tree, rebuildVisible, treeWindow, setAllExpanded, isContainer } from './tree_rows.js';
import { bytesWindow, lineOfOffset, rowOfLine, rowOfOffset } from './byte_lines.js';
import { nodesById, toJson } from './lossless.js';
import { apply, add, remove, undo, redo, selection, historyState, markSaved, fullValueText, entryOf } from './edits.js';
import { findNode, findBytes, decodeAt, hexOf, stopSearch } from './finding.js';
import { compareWith, nodeOfPath } from './comparing.js';

const progress = (what) => postMessage({ progress: what });
const searchProgress = (done, total) => progress(`${Math.floor((100 * done) / total)}%`);

// What the file panel shows: the file's size, its records by kind, its
// symbols, where the value ends.
function fileFacts() {
  const kinds = {};
  let records = 0;
  for (const row of file.rows) {
    if (!row.record) continue;
    ++records;
    kinds[row.kind] = (kinds[row.kind] || 0) + 1;
  }
  return { name: file.name, size: file.bytes.length, records, kinds, symbols: file.symbols.filter((s) => s !== undefined).length,
    summary: file.summary, damage: file.damage };
}

function summary() {
  return {
    name: file.name, summary: file.summary, failure: file.failure, damage: file.damage,
    size: file.bytes.length, lineCount: file.lineCount, visibleCount: tree.visible.length,
    editable: file.editable, hasValue: Boolean(file.root), rootId: file.root ? file.root.id : 0,
    ...historyState(),
  };
}

// After an edit: its outcome and the file as it is now.
const edited = (result) => (result.error ? { error: result.error } : { ...summary(), id: result.id });

const ops = {
  async start() {
    file.sb = await createStashbox();
    return {};
  },
  open({ bytes, name }) {
    const opened = openFile(bytes, name, progress);
    markSaved();
    rebuildVisible();
    return { ...summary(), json: opened.json };
  },
  tree: ({ first, count }) => ({ rows: treeWindow(first, count), visibleCount: tree.visible.length }),
  bytes: ({ first, count }) => ({ lines: bytesWindow(first, count), lineCount: file.lineCount }),
  toggle({ id, expanded }) {
    const node = nodesById.get(id);
    if (node && isContainer(node)) node.expanded = expanded;
    rebuildVisible();
    return { visibleCount: tree.visible.length, index: node ? node.index : -1 };
  },
  // All opened or closed; of the chosen node, the nearest that still has a
  // row.
  expandAll({ expanded, id }) {
    setAllExpanded(expanded);
    let node = id ? nodesById.get(id) : null;
    if (node) node = entryOf(node);
    while (node && tree.visible[node.index] !== node) node = node.parent;
    return { visibleCount: tree.visible.length, id: node ? node.id : 0 };
  },
  select: ({ id }) => ({ selection: selection(id), visibleCount: tree.visible.length }),
  nodeAt({ index }) { const n = tree.visible[index]; return { id: n ? n.id : 0 }; },
  // The node of a bytes line (a property's line stands for its pair).
  lineNode({ line }) {
    if (!file.rows.length) return { id: 0, row: -1 };
    const r = rowOfLine(line);
    const node = file.rows[r].node;
    const row = file.rows[r];
    const offset = Math.min(row.offset + (line - file.lineStarts[r]) * BYTES_PER_LINE, Math.max(row.offset, row.end - 1));
    return { id: node ? entryOf(node).id : 0, row: r, offset, meaning: row.meaning };
  },
  offsetLine({ offset }) {
    if (!file.rows.length) return { line: -1 };
    const r = rowOfOffset(offset);
    const node = file.rows[r].node;
    return { line: lineOfOffset(offset), row: r, id: node ? entryOf(node).id : 0 };
  },
  apply: ({ id, property, value }) => edited(apply(id, property, value)),
  add: ({ id }) => edited(add(id)),
  remove: ({ id }) => edited(remove(id)),
  undo: () => edited(undo()),
  redo: () => edited(redo()),
  // The file's bytes for a download, which is the file saved.
  download() {
    progress('saving');
    markSaved();
    return { bytes: file.bytes.slice(), ...historyState() };
  },
  // Long texts go to the page as Blobs, made here: the page's thread only
  // hands them on (to a download, to the clipboard).
  exportJson: () => ({ blob: new Blob([toJson(file.root), '\n'], { type: 'application/json' }) }),
  // One node's JSON, as the command's get --json prints it.
  nodeJson: ({ id }) => ({ blob: new Blob([toJson(entryOf(nodesById.get(id))), '\n'], { type: 'application/json' }) }),
  find: ({ query, by, fromId, back }, seq) => findNode(query, by, fromId, back, seq, searchProgress),
  findBytes: ({ query, from, back }, seq) => findBytes(query, from, back, seq, searchProgress),
  decode: ({ offset, littleEndian }) => decodeAt(offset, littleEndian),
  hex: ({ start, end }) => ({ text: hexOf(start, end) }),
  valueText: ({ id }) => ({ blob: new Blob([fullValueText(id)], { type: 'text/plain' }) }),
  facts: () => fileFacts(),
  diff({ bytes }) {
    progress('comparing');
    return { differences: compareWith(bytes) };
  },
  nodeOfPath: ({ path }) => ({ id: nodeOfPath(path) }),
};

// One request at a time, in the order sent: a request waits for the one
// before it, even one that waits for the module to start.
let queue = Promise.resolve();
async function answer(data) {
  const { seq, op, ...args } = data;
  try {
    const result = await ops[op](args, seq);
    const transfer = result && result.bytes instanceof Uint8Array && op === 'download' ? [result.bytes.buffer] : [];
    postMessage({ seq, answer: result }, transfer);
  } catch (error) {
    postMessage({ seq, error: errorData(error) });
  }
}
// A stop is read at once, between a search's slices, and answers nothing.
onmessage = (event) => {
  if (event.data.op === 'stop') { stopSearch(event.data.search); return; }
  queue = queue.then(() => answer(event.data));
};

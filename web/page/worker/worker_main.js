// The worker that runs the module for one file: the page sends it
// requests {id, op, ...} and gets back {id, answer} or {id, error}, and
// {progress} while it opens or saves. The module and this code come from
// the page itself (a Blob URL), so the page works opened from file://.
import { file, openFile, errorData } from './file_state.js';
import { tree, rebuildVisible, treeWindow, setAllExpanded, isContainer } from './tree_rows.js';
import { bytesWindow, lineOfOffset, rowOfLine, rowOfOffset } from './byte_lines.js';
import { nodesById, toJson } from './lossless.js';
import { apply, add, remove, undo, redo, selection, historyState, markSaved, fullValueText, entryOf } from './edits.js';
import { findNode, findBytes, decodeAt } from './finding.js';
import { compareWith, nodeOfPath } from './comparing.js';

const progress = (what) => postMessage({ progress: what });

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
    return { id: node ? entryOf(node).id : 0, row: r, offset: file.rows[r].offset };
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
  exportJson: () => ({ text: `${toJson(file.root)}\n` }),
  find: ({ query, by, fromId, back }) => ({ id: findNode(query, by, fromId, back) }),
  findBytes: ({ query, from, back }) => findBytes(query, from, back),
  decode: ({ offset }) => decodeAt(offset),
  valueText: ({ id }) => ({ text: fullValueText(id) }),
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
    const result = await ops[op](args);
    const transfer = result && result.bytes instanceof Uint8Array && op === 'download' ? [result.bytes.buffer] : [];
    postMessage({ seq, answer: result }, transfer);
  } catch (error) {
    postMessage({ seq, error: errorData(error) });
  }
}
onmessage = (event) => { queue = queue.then(() => answer(event.data)); };

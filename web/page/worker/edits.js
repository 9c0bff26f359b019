// Edits of the value, each checked by the module before the tree changes:
// the value with the edit is saved first, and only when the module takes
// it does the tree change and the bytes become the new file's. Every edit
// is one step {container, index, removed, inserted} that undo turns round.
import { file, explainBytes, mapRecords, errorData } from './file_state.js';
import { makeNode, parseLossless, toJson, nodesById } from './lossless.js';
import { rebuildVisible, reveal, valueText } from './tree_rows.js';

const EDIT_TEXT_LIMIT = 100000;
// savedBytes: the file as opened or last downloaded, which an undo or a
// redo back to that state gives back whole (saving the value again would
// not: a value the page reads as #unknown saves as that symbol).
export const history = { done: [], undone: [], serial: 0, savedSerial: 0, savedBytes: null };

// A property's node stands for its pair.
export function entryOf(node) {
  if (node.parent && node.parent.kind === 'proplist' && !node.key && !node.parent.items.includes(node)) {
    return node.parent.items.find((e) => e.key === node) || node;
  }
  return node;
}

const topSerial = () => (history.done.length ? history.done[history.done.length - 1].serial : 0);
export const isDirty = () => topSerial() !== history.savedSerial;
export function markSaved() {
  history.savedSerial = topSerial();
  history.savedBytes = file.bytes;
}

function backToSaved() {
  if (isDirty() || !history.savedBytes || file.bytes === history.savedBytes) return;
  explainBytes(history.savedBytes);
  mapRecords();
}

export function historyState() {
  return { dirty: isDirty(), canUndo: history.done.length > 0, canRedo: history.undone.length > 0 };
}

function itemsWith(step) {
  const items = step.container.items.slice();
  items.splice(step.index, step.removed ? 1 : 0, ...(step.inserted ? [step.inserted] : []));
  return items;
}

// The step checked and, when the module takes the value, made.
function run(step) {
  const swap = step.container ? { container: step.container, items: itemsWith(step) }
    : { old: file.root, replacement: step.inserted };
  let bytes;
  try {
    bytes = file.sb.save(toJson(file.root, swap));
  } catch (error) {
    return { error: errorData(error) };
  }
  if (step.container) {
    step.container.items = swap.items;
    step.container.expanded = true;
  } else {
    file.root = step.inserted;
    file.root.expanded = true;
  }
  for (let p = step.container; p; p = p.parent) { p.text = undefined; }
  explainBytes(bytes);
  mapRecords();
  rebuildVisible();
  return { ok: true };
}

function perform(step) {
  step.serial = ++history.serial;
  const result = run(step);
  if (result.error) return result;
  history.done.push(step);
  history.undone = [];
  return { ok: true, id: (step.inserted || neighbour(step)).id };
}

// What to choose after a removal: the entry now in its place, or the
// container.
function neighbour(step) {
  const items = step.container.items;
  return items[Math.min(step.index, items.length - 1)] || step.container;
}

const inverse = (step) => ({ container: step.container, index: step.index, removed: step.inserted,
  inserted: step.removed, serial: step.serial });

export function undo() {
  const step = history.done.pop();
  if (!step) return { ok: false };
  const result = run(inverse(step));
  if (result.error) { history.done.push(step); return result; }
  history.undone.push(step);
  backToSaved();
  return { ok: true, id: (step.removed || neighbour(step)).id };
}

export function redo() {
  const step = history.undone.pop();
  if (!step) return { ok: false };
  const result = run(step);
  if (result.error) { history.undone.push(step); return result; }
  history.done.push(step);
  backToSaved();
  return { ok: true, id: (step.inserted || neighbour(step)).id };
}

function nodeOfText(text, parent) {
  return parseLossless(file.sb.valueTextToJson(text), parent);
}

function place(entry) {
  const container = entry.parent;
  return { container, index: container ? container.items.indexOf(entry) : 0 };
}

export function apply(id, propertyText, valueTextIn) {
  const entry = entryOf(nodesById.get(id));
  const { container, index } = place(entry);
  let replacement;
  try {
    replacement = nodeOfText(valueTextIn, container);
    if (entry.key) {
      replacement.key = propertyText === null || propertyText === valueText(entry.key) ? entry.key
        : nodeOfText(propertyText, container);
    }
  } catch (error) {
    return { error: { ...errorData(error), field: replacement ? 'property' : 'value' } };
  }
  replacement.expanded = entry.expanded;
  const result = perform({ container, index, removed: container ? entry : file.root, inserted: replacement });
  if (result.error) result.error.field = 'value';
  return result;
}

// A new entry, VOID, after the chosen entry, or at the end of a chosen
// open container; in a property list under a property #new, #new2… not yet
// used there.
export function add(id) {
  const node = entryOf(nodesById.get(id));
  let container;
  let index;
  if (node.items && (node.expanded || !node.parent)) {
    container = node;
    index = node.items.length;
  } else {
    container = node.parent;
    if (!container) return { error: { code: 'edit', message: 'a value that is no list has no entries to add to' } };
    index = container.items.indexOf(node) + 1;
  }
  const inserted = makeNode('leaf', container, 'null');
  if (container.kind === 'proplist') {
    const used = new Set(container.items.map((e) => (e.key.kind === 'leaf' ? e.key.json.toLowerCase() : '')));
    let name = 'new';
    for (let n = 2; used.has(JSON.stringify({ symbol: name })); ++n) name = `new${n}`;
    inserted.key = makeNode('leaf', container, JSON.stringify({ symbol: name }));
  }
  return perform({ container, index, removed: null, inserted });
}

export function remove(id) {
  const entry = entryOf(nodesById.get(id));
  if (!entry.parent) return { error: { code: 'edit', message: 'the value itself cannot be removed' } };
  const { container, index } = place(entry);
  return perform({ container, index, removed: entry, inserted: null });
}

// What the editor and the Bytes pane show for a chosen node.
export function selection(id) {
  const node = nodesById.get(id);
  if (!node) return null;
  const entry = entryOf(node);
  const index = reveal(entry);
  const rows = file.rows;
  const first = entry.key && entry.key.row >= 0 ? entry.key.row : entry.row;
  const out = { id: entry.id, index, row: entry.row, editable: file.editable };
  if (entry.row >= 0 && entry.row < rows.length) {
    out.range = { start: rows[first].offset, end: rows[entry.row].end };
    out.line = file.lineStarts[first];
    out.offset = rows[entry.row].offset;
    out.meaning = rows[entry.row].meaning;
  }
  out.canRemove = file.editable && Boolean(entry.parent);
  out.canAdd = file.editable && Boolean(entry.parent || entry.items);
  if (file.editable) {
    out.property = entry.key ? valueText(entry.key) : null;
    const size = entry.kind === 'leaf' ? entry.json.length : toJson(entry).length;
    out.value = size > EDIT_TEXT_LIMIT ? null : valueText(entry);
    out.size = size;
  }
  out.path = pathOf(entry);
  return out;
}

// The path of a node as the command's get and set take it: property
// names where they name the pair, positions from 1 otherwise.
export function pathOf(entry) {
  const steps = [];
  for (let n = entry; n.parent; n = n.parent) {
    const items = n.parent.items;
    const position = items.indexOf(n) + 1;
    let step = String(position);
    if (n.key && n.key.kind === 'leaf' && n.key.json.startsWith('{"symbol":')) {
      const name = JSON.parse(n.key.json).symbol;
      const first = items.find((e) => e.key && e.key.json && e.key.json.toLowerCase() === n.key.json.toLowerCase());
      if (/^[A-Za-z_][A-Za-z0-9_]*$/.test(name) && first === n) step = name;
    }
    steps.unshift(step);
  }
  return steps.join('.');
}

// The value's text for copying (also when too long for the editor).
export function fullValueText(id) {
  return valueText(entryOf(nodesById.get(id)));
}

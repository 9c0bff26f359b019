// The tree's rows as the page shows them: the nodes of open containers in
// order, each with its depth; only the rows asked for get their text.
import { file } from './file_state.js';
import { forEachNode, toJson } from './lossless.js';

const TEXT_LIMIT = 300;
export const tree = { visible: [], depths: [] };

export const isContainer = (n) => n.kind !== 'leaf' && (n.kind !== 'record' || n.items.length > 0);

export function rebuildVisible() {
  const visible = [];
  const depths = [];
  if (file.root) {
    file.root.position = 1;
    const stack = [[file.root, 1]];
    while (stack.length) {
      const [n, depth] = stack.pop();
      n.index = visible.length;
      visible.push(n);
      depths.push(depth);
      if (n.expanded && n.items) {
        for (let i = n.items.length - 1; i >= 0; --i) {
          n.items[i].position = i + 1;
          stack.push([n.items[i], depth + 1]);
        }
      }
    }
  }
  tree.visible = visible;
  tree.depths = depths;
}

const shorten = (text) => (text.length > TEXT_LIMIT ? `${text.slice(0, TEXT_LIMIT)}…` : text);

// The value text of a node (cached), or of a long string its beginning.
export function valueText(node) {
  if (node.text === undefined) {
    try {
      node.text = file.sb.jsonToValueText(node.kind === 'leaf' ? node.json : toJson(node));
    } catch (error) {
      node.text = `(${error.message})`;
    }
  }
  return node.text;
}

export function shortText(node) {
  if (node.kind === 'record') return shorten(node.text);
  if (node.kind !== 'leaf') {
    const n = node.items.length;
    return node.kind === 'list' ? `[…] ${n} ${n === 1 ? 'entry' : 'entries'}` : `[:…] ${n} ${n === 1 ? 'pair' : 'pairs'}`;
  }
  if (node.json.length > 4 * TEXT_LIMIT && node.json[0] === '"') {
    if (node.short === undefined) {
      const head = JSON.stringify(JSON.parse(node.json).slice(0, TEXT_LIMIT));
      node.short = shorten(`${file.sb.jsonToValueText(head).slice(0, -1)}…"`);
    }
    return node.short;
  }
  if (node.json.length > 4 * TEXT_LIMIT) return shorten(node.json);
  return shorten(valueText(node));
}

export function treeWindow(first, count) {
  const out = [];
  for (let i = Math.max(0, first); i < Math.min(tree.visible.length, first + count); ++i) {
    const n = tree.visible[i];
    out.push({
      index: i, id: n.id, depth: tree.depths[i], kind: n.kind0 || '', text: shortText(n),
      key: n.key ? shortText(n.key) : null, container: isContainer(n), expanded: Boolean(n.expanded),
      position: n.position || 1, siblings: n.parent ? n.parent.items.length : 1,
    });
  }
  return out;
}

// Opens the containers around a node so that it has a row.
export function reveal(node) {
  let changed = false;
  for (let p = node.parent; p; p = p.parent) if (!p.expanded) { p.expanded = true; changed = true; }
  if (changed || node.index === undefined || tree.visible[node.index] !== node) rebuildVisible();
  return node.index;
}

export function setAllExpanded(expanded) {
  if (!file.root) return;
  forEachNode(file.root, (n) => { if (n.items) n.expanded = expanded; });
  file.root.expanded = true;
  rebuildVisible();
}

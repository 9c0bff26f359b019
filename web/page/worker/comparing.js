// The open file compared with another, as the command's diff compares two
// files, and the node a difference's path names.
import { file, looksLikeJson } from './file_state.js';
import { valueText } from './tree_rows.js';

// The open file as it is now (its edits made) against the other file's
// bytes, or its JSON saved through the module first, as opening it would.
export function compareWith(bytes) {
  const other = looksLikeJson(bytes) ? file.sb.save(new TextDecoder().decode(bytes)) : bytes;
  return file.sb.diff(file.bytes, other).map(({ line, change, path }) => ({ line, change, path }));
}

// The steps of a path: names and positions between dots, a bracketed key's
// value text (which may hold dots and brackets of its own in its strings).
export function pathSteps(path) {
  const steps = [];
  let at = 0;
  while (at < path.length) {
    if (path[at] === '[') {
      let depth = 0;
      let end = at;
      for (; end < path.length; ++end) {
        const c = path[end];
        if (c === '"') { ++end; while (end < path.length && path[end] !== '"') end += path[end] === '\\' ? 2 : 1; } else if (c === '[') ++depth;
        else if (c === ']' && --depth === 0) break;
      }
      steps.push({ key: path.slice(at + 1, end) });
      at = end + 1;
    } else {
      const end = path.indexOf('.', at) < 0 ? path.length : path.indexOf('.', at);
      const step = path.slice(at, end);
      steps.push(/^\d+$/.test(step) ? { position: Number(step) } : { name: step.toLowerCase() });
      at = end;
    }
    if (path[at] === '.') ++at;
  }
  return steps;
}

// The deepest node of the open value on the path: a part only the other
// file has shows where it would be.
export function nodeOfPath(path) {
  let node = file.editable ? file.root : null;
  if (!node) return 0;
  for (const step of pathSteps(path)) {
    const items = node.items || [];
    let next;
    if (step.position !== undefined) next = items[step.position - 1];
    else if (step.name !== undefined) {
      next = items.find((e) => e.key && e.key.kind === 'leaf' && e.key.json.startsWith('{"symbol":')
        && JSON.parse(e.key.json).symbol.toLowerCase() === step.name);
    } else next = items.find((e) => e.key && valueText(e.key) === step.key);
    if (!next) break;
    node = next;
  }
  return node.id;
}

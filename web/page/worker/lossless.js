// Lossless JSON (the module's JSON of a value) as nodes: containers become
// nodes, every other value keeps its JSON text as it came (JavaScript's
// numbers would lose 1.0 against 1). A node: {id, kind: 'list' |
// 'proplist' | 'leaf', json?, items? (a list's entries, a property list's
// values), parent, expanded, key? (the property's node, for a property
// list's value)}. Explicit stacks: a level of nesting is no level of
// recursion.

let nextId = 1;
export const nodesById = new Map();

export function makeNode(kind, parent, json) {
  const node = { id: nextId++, kind, parent, expanded: false };
  if (kind === 'leaf') node.json = json;
  else node.items = [];
  nodesById.set(node.id, node);
  return node;
}

export function forgetNodes(node) {
  forEachNode(node, (n) => nodesById.delete(n.id));
}

const SPACE = new Set([' ', '\t', '\n', '\r']);

export function parseLossless(text, parent = null) {
  let at = 0;
  const fail = (what) => { throw new Error(`JSON at ${at}: ${what}`); };
  const space = () => { while (at < text.length && SPACE.has(text[at])) ++at; };
  function skipScalar() {
    const start = at;
    if (text[at] === '"') {
      ++at;
      while (at < text.length && text[at] !== '"') at += text[at] === '\\' ? 2 : 1;
      if (at >= text.length) fail('unterminated string');
      ++at;
      return text.slice(start, at);
    }
    if (text[at] === '{') {
      // A scalar object ({"symbol": …}, {"point": […]}…): to its brace.
      let depth = 0;
      for (; at < text.length; ++at) {
        const c = text[at];
        if (c === '"') { ++at; while (text[at] !== '"') at += text[at] === '\\' ? 2 : 1; } else if (c === '{' || c === '[') ++depth;
        else if ((c === '}' || c === ']') && --depth === 0) { ++at; break; }
      }
      return text.slice(start, at);
    }
    while (at < text.length && !',]} \t\n\r'.includes(text[at])) ++at;
    if (at === start) fail('expected a value');
    return text.slice(start, at);
  }
  const expect = (c) => { if (text[at] !== c) fail(`expected ${c}`); ++at; };
  // The open containers; of a property list, the property read of the pair
  // being read.
  const stack = [];
  let root = null;
  const place = (node) => {
    if (!stack.length) { root = node; return; }
    const open = stack[stack.length - 1];
    if (open.node.kind === 'list') { open.node.items.push(node); return; }
    if (open.key === null) { open.key = node; return; }
    node.key = open.key;
    open.node.items.push(node);
    open.key = null;
  };
  reading: for (;;) {
    space();
    const owner = stack.length ? stack[stack.length - 1].node : parent;
    if (text[at] === '[') {
      ++at;
      const node = makeNode('list', owner);
      place(node);
      space();
      if (text[at] !== ']') { stack.push({ node, key: null }); continue; }
      ++at;
    } else if (text.startsWith('{"proplist":[', at)) {
      at += '{"proplist":['.length;
      const node = makeNode('proplist', owner);
      place(node);
      space();
      if (text[at] !== ']') { expect('['); stack.push({ node, key: null }); continue; }
      ++at; space(); expect('}');
    } else {
      place(makeNode('leaf', owner, skipScalar()));
    }
    // After a value: what it ends.
    for (;;) {
      space();
      const open = stack[stack.length - 1];
      if (!open) break reading;
      if (open.node.kind === 'list') {
        if (text[at] === ',') { ++at; break; }
        expect(']');
        stack.pop();
        continue;
      }
      if (open.key !== null) { expect(','); break; }
      expect(']');
      space();
      if (text[at] === ',') { ++at; space(); expect('['); break; }
      expect(']'); space(); expect('}');
      stack.pop();
    }
  }
  space();
  if (at !== text.length) fail('text after the value');
  return root;
}

// Every node in the file's order, a property's node before its value.
export function forEachNode(root, visit) {
  const stack = [root];
  while (stack.length) {
    const n = stack.pop();
    visit(n);
    if (n.items) {
      for (let i = n.items.length - 1; i >= 0; --i) {
        stack.push(n.items[i]);
        if (n.items[i].key) stack.push(n.items[i].key);
      }
    }
  }
}

// The JSON of a node, with `swap` standing in for one node (an edit
// checked before it is made).
export function toJson(root, swap = null) {
  const parts = [];
  const stack = [root];
  while (stack.length) {
    let n = stack.pop();
    if (typeof n === 'string') { parts.push(n); continue; }
    if (swap && n === swap.old) n = swap.replacement;
    if (n.kind === 'leaf') { parts.push(n.json); continue; }
    const items = swap && swap.container === n ? swap.items : n.items;
    parts.push(n.kind === 'list' ? '[' : '{"proplist":[');
    stack.push(n.kind === 'list' ? ']' : ']}');
    for (let i = items.length - 1; i >= 0; --i) {
      if (n.kind === 'proplist') { stack.push(']'); stack.push(items[i]); stack.push(','); stack.push(items[i].key); stack.push('['); } else stack.push(items[i]);
      if (i > 0) stack.push(',');
    }
  }
  return parts.join('');
}

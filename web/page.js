// The page: a file's value as a tree beside its bytes, through the module
// (stashbox_page.js defines createStashbox). A classic script, so that the
// page works opened from file://.
//
// The value is kept as the module's lossless JSON, parsed here into nodes
// that keep each leaf's JSON text as it came (JavaScript's numbers would
// lose 1.0 against 1). Every change saves the value through the module
// again, so the bytes shown are always the bytes the file would get.
'use strict';

(function () {
  const ROW_HEIGHT = 20;
  const BYTES_PER_LINE = 16;
  const LEAF_TEXT_LIMIT = 300;
  const EDIT_TEXT_LIMIT = 100000;

  const $ = (id) => document.getElementById(id);
  const ui = {
    status: $('status'), tree: $('tree'), bytes: $('bytes'),
    openFile: $('open-file'), importJson: $('import-json'),
    download: $('download'), exportJson: $('export-json'),
    editor: $('editor'), property: $('edit-property'), value: $('edit-value'),
    apply: $('apply'), add: $('add'), remove: $('remove'), problem: $('edit-problem'),
  };

  let sb = null;
  const state = {
    fileName: 'value.sbx',
    root: null,        // the value's node
    fileBytes: null,   // the bytes shown: the file's, or the last save's
    rows: [],          // the explainer's rows
    lineStarts: null,  // first bytes line of each row
    lineCount: 0,
    visible: [],       // the tree's rows: {node, depth}
    selected: null,
    selectedRow: -1,   // of the explainer, for the bytes pane
  };

  // ---------------------------------------------------------------------
  // Lossless JSON: containers become nodes, every other value keeps its
  // JSON text. A node: {kind, json?, items?, pairs?, parent, expanded,
  // key? (the property node when the node is a property list's value)}.

  function parseLossless(text) {
    let at = 0;
    const fail = (what) => { throw new Error(`JSON at ${at}: ${what}`); };
    const space = () => { while (at < text.length && ' \t\n\r'.includes(text[at])) ++at; };
    function skipString() {
      ++at;
      while (at < text.length && text[at] !== '"') at += text[at] === '\\' ? 2 : 1;
      if (at >= text.length) fail('unterminated string');
      ++at;
    }
    function skipValue() {
      space();
      const c = text[at];
      if (c === '"') return skipString();
      if (c === '[' || c === '{') {
        const close = c === '[' ? ']' : '}';
        ++at; space();
        if (text[at] === close) { ++at; return; }
        for (;;) {
          if (c === '{') { space(); skipString(); space(); if (text[at++] !== ':') fail('expected :'); }
          skipValue(); space();
          if (text[at] === ',') { ++at; continue; }
          if (text[at] === close) { ++at; return; }
          fail('expected , or ' + close);
        }
      }
      const start = at;
      while (at < text.length && !',]} \t\n\r'.includes(text[at])) ++at;
      if (at === start) fail('expected a value');
    }
    function value(parent) {
      space();
      const start = at;
      if (text[at] === '[') {
        const node = { kind: 'list', items: [], parent, expanded: false };
        ++at; space();
        if (text[at] === ']') { ++at; return node; }
        for (;;) {
          node.items.push(value(node)); space();
          if (text[at] === ',') { ++at; continue; }
          if (text[at] === ']') { ++at; return node; }
          fail('expected , or ]');
        }
      }
      if (text.startsWith('{"proplist"', at)) {
        at += '{"proplist"'.length; space();
        if (text[at++] !== ':') fail('expected :');
        space();
        if (text[at++] !== '[') fail('expected [');
        const node = { kind: 'proplist', pairs: [], parent, expanded: false };
        space();
        if (text[at] !== ']') {
          for (;;) {
            space();
            if (text[at++] !== '[') fail('expected a pair');
            const key = value(node); space();
            if (text[at++] !== ',') fail('expected ,');
            const entry = value(node); space();
            if (text[at++] !== ']') fail('expected ]');
            entry.key = key;
            node.pairs.push(entry);
            space();
            if (text[at] === ',') { ++at; continue; }
            break;
          }
        }
        space();
        if (text[at++] !== ']') fail('expected ]');
        space();
        if (text[at++] !== '}') fail('expected }');
        return node;
      }
      skipValue();
      return { kind: 'leaf', json: text.slice(start, at), parent };
    }
    const root = value(null);
    space();
    if (at !== text.length) fail('text after the value');
    return root;
  }

  function toJson(node) {
    const parts = [];
    (function put(n) {
      if (n.kind === 'leaf') { parts.push(n.json); return; }
      if (n.kind === 'list') {
        parts.push('[');
        n.items.forEach((item, i) => { if (i > 0) parts.push(','); put(item); });
        parts.push(']');
        return;
      }
      parts.push('{"proplist":[');
      n.pairs.forEach((entry, i) => {
        if (i > 0) parts.push(',');
        parts.push('['); put(entry.key); parts.push(','); put(entry); parts.push(']');
      });
      parts.push(']}');
    })(node);
    return parts.join('');
  }

  function children(node) {
    if (node.kind === 'list') return node.items;
    if (node.kind === 'proplist') return node.pairs;
    return [];
  }

  // Lingo's name of a node's kind, as ilk() answers it.
  function kindOf(node) {
    if (node.kind === 'list') return '#list';
    if (node.kind === 'proplist') return '#propList';
    const j = node.json;
    if (j === 'null') return '#void';
    if (j[0] === '"') return '#string';
    if (j[0] === '-' || (j[0] >= '0' && j[0] <= '9')) return /[.eE]/.test(j) ? '#float' : '#integer';
    if (j.startsWith('{"symbol"')) return '#symbol';
    if (j.startsWith('{"point"')) return '#point';
    if (j.startsWith('{"rect"')) return '#rect';
    if (j.startsWith('{"float"') || j.startsWith('{"bits"')) return '#float';
    const type = /"type":(\d+)/.exec(j);
    return type ? `type ${type[1]}` : '#void';
  }

  function valueText(node) {
    if (node.text === undefined) {
      try {
        node.text = sb.jsonToValueText(node.kind === 'leaf' ? node.json : toJson(node));
      } catch (error) {
        node.text = `(${error.message})`;
      }
    }
    return node.text;
  }

  const shorten = (text) => (text.length > LEAF_TEXT_LIMIT ? `${text.slice(0, LEAF_TEXT_LIMIT)}…` : text);

  function describe(node) {
    const n = children(node).length;
    if (node.kind === 'list') return `[…] ${n} ${n === 1 ? 'entry' : 'entries'}`;
    if (node.kind === 'proplist') return `[:…] ${n} ${n === 1 ? 'pair' : 'pairs'}`;
    // A long string is shown by its beginning: only that goes through the
    // module, not the whole text.
    if (node.json.length > 4 * LEAF_TEXT_LIMIT && node.json[0] === '"') {
      if (node.shortText === undefined) {
        const head = JSON.stringify(JSON.parse(node.json).slice(0, LEAF_TEXT_LIMIT));
        node.shortText = shorten(`${sb.jsonToValueText(head).slice(0, -1)}…"`);
      }
      return node.shortText;
    }
    return shorten(valueText(node));
  }

  // ---------------------------------------------------------------------
  // The value's nodes in the file's order, each with its explainer row:
  // the rows of depth 1 and more are the records, in the same order as
  // the value's nodes (a property list's property before its value).

  function recordNodes(root) {
    const out = [];
    (function walk(n) {
      out.push(n);
      if (n.kind === 'list') n.items.forEach(walk);
      if (n.kind === 'proplist') n.pairs.forEach((entry) => { walk(entry.key); walk(entry); });
    })(root);
    return out;
  }

  function mapRecords() {
    const nodes = state.root ? recordNodes(state.root) : [];
    nodes.forEach((n) => { n.row = -1; });
    let next = 0;
    state.rows.forEach((row, r) => {
      row.node = null;
      if (row.record && next < nodes.length) {
        row.node = nodes[next++];
        row.node.row = r;
      }
    });
    // Where each record ends: at the next record of its depth or less.
    const ends = new Array(state.rows.length);
    const open = [];
    let valueEnd = state.fileBytes ? state.fileBytes.length : 0;
    state.rows.forEach((row, r) => {
      if (!row.record && r > 0 && state.rows[r - 1].record) valueEnd = Math.min(valueEnd, row.offset);
    });
    state.rows.forEach((row, r) => {
      if (!row.record) return;
      while (open.length && state.rows[open[open.length - 1]].depth >= row.depth) ends[open.pop()] = row.offset;
      open.push(r);
    });
    while (open.length) ends[open.pop()] = valueEnd;
    state.rows.forEach((row, r) => { row.end = row.record ? ends[r] : row.offset + row.length; });
  }

  // ---------------------------------------------------------------------
  // Showing a file.

  function setStatus(text, kind) {
    ui.status.textContent = text;
    ui.status.className = kind || '';
  }

  function showBytes(bytes) {
    state.fileBytes = bytes;
    const explanation = sb.explain(bytes);
    state.rows = explanation;
    const starts = new Int32Array(explanation.length + 1);
    let lines = 0;
    explanation.forEach((row, r) => {
      starts[r] = lines;
      lines += Math.max(1, Math.ceil(row.length / BYTES_PER_LINE));
    });
    if (explanation.damage) {
      starts[explanation.length] = lines;
      lines += 1;
    }
    state.lineStarts = starts;
    state.lineCount = lines;
    mapRecords();
    ui.bytes.querySelector('.spacer').style.height = `${lines * ROW_HEIGHT}px`;
    return explanation;
  }

  // The check's result: the outcome of loading the bytes (a failure, or
  // none), loading them here when the caller has not.
  function checkResult(bytes, explanation, outcome) {
    try {
      if (outcome === undefined) sb.load(bytes);
      else if (outcome !== null) throw outcome;
      setStatus(`ok: ${explanation.summary}`, 'ok');
    } catch (error) {
      const what = error.what !== undefined ? `: ${error.what}` : '';
      const where = error.offset !== undefined ? ` (at byte ${error.offset}${what})` : '';
      setStatus(`error ${error.code}: ${error.message}${where}`, 'error');
    }
  }

  function openBytes(bytes, name) {
    state.fileName = name || 'value.sbx';
    let json = null;
    let failure = null;
    try {
      json = sb.load(bytes);
    } catch (error) {
      failure = error;
    }
    state.root = json === null ? null : parseLossless(json.trim());
    if (state.root) state.root.expanded = true;
    state.selected = null;
    const explanation = showBytes(bytes);
    checkResult(bytes, explanation, failure);
    if (failure && failure.offset !== undefined) {
      // The field in which the damage lies.
      let at = 0;
      explanation.forEach((row, r) => { if (row.offset <= failure.offset) at = r; });
      selectRow(at, false);
    }
    rebuildTree();
    if (state.root) select(state.root, false);
    updateButtons();
    document.body.dataset.opened = String(Number(document.body.dataset.opened || 0) + 1);
  }

  function openJson(text, name) {
    let bytes;
    try {
      bytes = sb.save(text);
    } catch (error) {
      setStatus(`cannot import ${name}: ${error.code === 'json' ? '' : `error ${error.code}: `}${error.message}${error.limit ? ` (${error.limit})` : ''}`, 'error');
      return;
    }
    openBytes(bytes, name.replace(/\.json$/i, '') + '.sbx');
  }

  // After an edit: the value saved again, the bytes and the check anew.
  function resave() {
    const json = toJson(state.root);
    try {
      const bytes = sb.save(json);
      const explanation = showBytes(bytes);
      checkResult(bytes, explanation);
      return true;
    } catch (error) {
      setStatus(`the module refuses the value: error ${error.code}: ${error.message}${error.limit ? ` (${error.limit})` : ''}`, 'error');
      state.fileBytes = null;
      state.rows = [];
      state.lineCount = 0;
      ui.bytes.querySelector('.spacer').style.height = '0px';
      renderBytes();
      return false;
    }
  }

  // ---------------------------------------------------------------------
  // The tree: only the rows in view are in the document.

  function rebuildTree() {
    const visible = [];
    if (state.root) {
      (function walk(n, depth) {
        visible.push({ node: n, depth });
        if (n.expanded) children(n).forEach((c) => walk(c, depth + 1));
      })(state.root, 1);
    }
    state.visible = visible;
    ui.tree.dataset.empty = state.root ? '' : 'The file holds no value that loads.';
    visible.forEach((v, i) => { v.node.index = i; });
    ui.tree.querySelector('.spacer').style.height = `${visible.length * ROW_HEIGHT}px`;
    renderTree();
  }

  function renderRows(scroller, count, make) {
    const spacer = scroller.querySelector('.spacer');
    const first = Math.max(0, Math.floor(scroller.scrollTop / ROW_HEIGHT) - 5);
    const last = Math.min(count, first + Math.ceil(scroller.clientHeight / ROW_HEIGHT) + 10);
    const fragment = document.createDocumentFragment();
    for (let i = first; i < last; ++i) {
      const element = make(i);
      element.style.top = `${i * ROW_HEIGHT}px`;
      fragment.appendChild(element);
    }
    spacer.replaceChildren(fragment);
  }

  function renderTree() {
    renderRows(ui.tree, state.visible.length, (i) => {
      const { node, depth } = state.visible[i];
      const row = document.createElement('div');
      row.className = 'row';
      row.id = `node-${i}`;
      row.dataset.index = i;
      row.setAttribute('role', 'treeitem');
      row.setAttribute('aria-level', depth);
      const container = node.kind !== 'leaf';
      if (container) row.setAttribute('aria-expanded', node.expanded);
      row.setAttribute('aria-selected', node === state.selected);
      if (node === state.selected) row.classList.add('selected');
      row.style.paddingLeft = `${(depth - 1) * 1.2}em`;
      const twisty = document.createElement('span');
      twisty.className = 'twisty';
      twisty.textContent = container ? (node.expanded ? '▾' : '▸') : '';
      const kind = document.createElement('span');
      kind.className = 'kind';
      kind.textContent = `${kindOf(node)} `;
      row.append(twisty);
      if (node.key) {
        const key = document.createElement('span');
        key.className = 'key';
        key.textContent = `${shorten(valueText(node.key))}: `;
        row.append(key);
      }
      row.append(kind, document.createTextNode(describe(node)));
      return row;
    });
    if (state.selected && state.selected.index !== undefined) {
      ui.tree.setAttribute('aria-activedescendant', `node-${state.selected.index}`);
    }
  }

  function hexOf(offset, count) {
    let out = '';
    for (let i = 0; i < count; ++i) {
      out += (i ? ' ' : '') + state.fileBytes[offset + i].toString(16).padStart(2, '0').toUpperCase();
    }
    return out.padEnd(BYTES_PER_LINE * 3 - 1, ' ');
  }

  // The explainer's row of a bytes line.
  function rowOfLine(line) {
    const starts = state.lineStarts;
    let low = 0;
    let high = state.rows.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (starts[mid] <= line) low = mid; else high = mid - 1;
    }
    return low;
  }

  function highlighted() {
    if (!state.selected || state.selected.row === undefined || state.selected.row < 0) return null;
    const row = state.rows[state.selected.row];
    if (!row) return null;
    // A pair's bytes begin with its property.
    const key = state.selected.key;
    const start = key && key.row >= 0 ? state.rows[key.row].offset : row.offset;
    return { start, end: row.end };
  }

  function renderBytes() {
    const range = highlighted();
    const damageLine = state.rows.damage ? state.lineStarts[state.rows.length] : -1;
    renderRows(ui.bytes, state.lineCount, (line) => {
      const element = document.createElement('div');
      element.className = 'row';
      element.setAttribute('role', 'option');
      element.dataset.line = line;
      if (line === damageLine) {
        element.classList.add('damage');
        element.textContent = `damaged at byte ${state.rows.damage.offset}: ${state.rows.damage.what}`;
        return element;
      }
      const r = rowOfLine(line);
      const row = state.rows[r];
      const chunk = line - state.lineStarts[r];
      const offset = row.offset + chunk * BYTES_PER_LINE;
      const count = Math.min(BYTES_PER_LINE, row.length - chunk * BYTES_PER_LINE);
      const meaning = chunk === 0 ? '  '.repeat(Math.max(0, row.depth - 1)) + shorten(row.meaning) : '';
      element.textContent = `${String(offset).padStart(8)}  ${hexOf(offset, Math.max(0, count))}  ${meaning}`;
      if (r === state.selectedRow) element.classList.add('selected');
      if (range && offset < range.end && offset + Math.max(1, count) > range.start) element.classList.add('highlight');
      element.setAttribute('aria-selected', r === state.selectedRow);
      return element;
    });
  }

  function scrollIntoView(scroller, index) {
    const top = index * ROW_HEIGHT;
    if (top < scroller.scrollTop) scroller.scrollTop = top;
    else if (top + ROW_HEIGHT > scroller.scrollTop + scroller.clientHeight) {
      scroller.scrollTop = top + ROW_HEIGHT - scroller.clientHeight;
    }
  }

  function select(node, fromBytes) {
    state.selected = node;
    for (let p = node.parent; p; p = p.parent) {
      if (!p.expanded) { p.expanded = true; state.dirtyTree = true; }
    }
    if (state.dirtyTree) { state.dirtyTree = false; rebuildTree(); }
    scrollIntoView(ui.tree, node.index);
    if (!fromBytes && node.row !== undefined && node.row >= 0) {
      state.selectedRow = node.row;
      scrollIntoView(ui.bytes, state.lineStarts[node.row]);
    }
    renderTree();
    renderBytes();
    fillEditor();
  }

  function selectRow(r, follow) {
    if (r < 0 || r >= state.rows.length) return;
    state.selectedRow = r;
    scrollIntoView(ui.bytes, state.lineStarts[r]);
    let node = state.rows[r].node;
    // A property's record stands for its pair.
    if (node && !node.key && node.parent && node.parent.kind === 'proplist') {
      node = node.parent.pairs.find((entry) => entry.key === node) || node;
    }
    if (follow && node) {
      select(node, true);
    } else {
      renderBytes();
    }
  }

  // ---------------------------------------------------------------------
  // Editing.

  function containerOf(node) {
    // A property node stands for its pair.
    const entry = node.parent && node.parent.kind === 'proplist' && !node.key
      ? node.parent.pairs.find((e) => e.key === node) : node;
    return { entry, parent: entry ? entry.parent : null };
  }

  function fillEditor() {
    const node = state.selected;
    ui.problem.textContent = '';
    if (!node) return;
    const { entry } = containerOf(node);
    const pair = entry && entry.key;
    ui.property.disabled = !pair;
    ui.property.value = pair ? valueText(entry.key) : '';
    // A text field of megabytes takes seconds to lay out: such a value is
    // edited by its entries, or as JSON.
    const shown = entry || node;
    const size = shown.kind === 'leaf' ? shown.json.length : toJson(shown).length;
    ui.value.disabled = size > EDIT_TEXT_LIMIT;
    ui.value.value = ui.value.disabled ? '' : valueText(shown);
    ui.value.placeholder = ui.value.disabled
      ? `too long to edit here (${size} characters of JSON): edit its entries, or export JSON` : '';
    updateButtons();
  }

  function updateButtons() {
    const open = Boolean(state.root);
    ui.download.disabled = !open;
    ui.exportJson.disabled = !open;
    ui.apply.disabled = !state.selected || ui.value.disabled;
    const { entry, parent } = state.selected ? containerOf(state.selected) : {};
    ui.add.disabled = !state.selected || (!parent && state.selected.kind === 'leaf');
    ui.remove.disabled = !parent;
  }

  function nodeOfText(text, parent) {
    const node = parseLossless(sb.valueTextToJson(text));
    (function adopt(n, p) {
      n.parent = p;
      children(n).forEach((c) => { adopt(c, n); if (c.key) adopt(c.key, n); });
    })(node, parent);
    return node;
  }

  function edited(node) {
    for (let p = node; p; p = p.parent) p.text = undefined;
    rebuildTree();
    resave();
    if (node.index !== undefined) select(node, false);
    else renderBytes();
  }

  function apply() {
    const { entry, parent } = containerOf(state.selected);
    try {
      const replacement = nodeOfText(ui.value.value, parent);
      if (entry.key) {
        replacement.key = ui.property.disabled ? entry.key : nodeOfText(ui.property.value, parent);
      }
      replacement.expanded = entry.expanded;
      replace(entry, parent, replacement);
      edited(replacement);
    } catch (error) {
      ui.problem.textContent = error.message;
    }
  }

  function replace(old, parent, replacement) {
    if (!parent) { state.root = replacement; return; }
    const list = children(parent);
    list[list.indexOf(old)] = replacement;
  }

  function addAfter() {
    const { entry, parent } = containerOf(state.selected);
    // A container chosen at the top takes the entry at its end.
    const target = parent || entry;
    const list = children(target);
    const at = parent ? list.indexOf(entry) + 1 : list.length;
    try {
      const node = nodeOfText(ui.value.value || 'VOID', target);
      if (target.kind === 'proplist') {
        node.key = nodeOfText(ui.property.disabled || ui.property.value === '' ? '#new' : ui.property.value, target);
      }
      list.splice(at, 0, node);
      target.expanded = true;
      edited(node);
    } catch (error) {
      ui.problem.textContent = error.message;
    }
  }

  function removeEntry() {
    const { entry, parent } = containerOf(state.selected);
    if (!parent) return;
    const list = children(parent);
    const at = list.indexOf(entry);
    list.splice(at, 1);
    edited(list[Math.min(at, list.length - 1)] || parent);
  }

  // ---------------------------------------------------------------------
  // Files in and out.

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  function readFile(file) {
    file.arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      if (/\.json$/i.test(file.name)) openJson(new TextDecoder().decode(bytes), file.name);
      else openBytes(bytes, file.name);
    });
  }

  // ---------------------------------------------------------------------
  // Keys and pointer.

  function onTreeKey(event) {
    const node = state.selected;
    if (!node) return;
    const i = node.index;
    const move = (to) => {
      event.preventDefault();
      if (to >= 0 && to < state.visible.length) select(state.visible[to].node, false);
    };
    switch (event.key) {
      case 'ArrowDown': return move(i + 1);
      case 'ArrowUp': return move(i - 1);
      case 'Home': return move(0);
      case 'End': return move(state.visible.length - 1);
      case 'PageDown': return move(Math.min(state.visible.length - 1, i + 20));
      case 'PageUp': return move(Math.max(0, i - 20));
      case 'ArrowRight':
        event.preventDefault();
        if (node.kind !== 'leaf' && !node.expanded) { node.expanded = true; rebuildTree(); select(node, false); }
        else if (node.kind !== 'leaf' && children(node).length) move(i + 1);
        return undefined;
      case 'ArrowLeft':
        event.preventDefault();
        if (node.kind !== 'leaf' && node.expanded) { node.expanded = false; rebuildTree(); select(node, false); }
        else if (node.parent) select(node.parent, false);
        return undefined;
      case 'Enter':
        event.preventDefault();
        ui.value.focus();
        ui.value.select();
        return undefined;
      case 'Delete':
        event.preventDefault();
        if (!ui.remove.disabled) removeEntry();
        return undefined;
      default:
        return undefined;
    }
  }

  function onBytesKey(event) {
    const step = { ArrowDown: 1, ArrowUp: -1, PageDown: 20, PageUp: -20 }[event.key];
    if (step === undefined || !state.rows.length) return;
    event.preventDefault();
    const r = Math.max(0, Math.min(state.rows.length - 1, (state.selectedRow < 0 ? 0 : state.selectedRow) + step));
    selectRow(r, true);
  }

  function wire() {
    ui.tree.addEventListener('scroll', () => requestAnimationFrame(renderTree));
    ui.bytes.addEventListener('scroll', () => requestAnimationFrame(renderBytes));
    ui.tree.addEventListener('keydown', onTreeKey);
    ui.bytes.addEventListener('keydown', onBytesKey);
    ui.tree.addEventListener('click', (event) => {
      const row = event.target.closest('.row');
      if (!row) return;
      const { node } = state.visible[Number(row.dataset.index)];
      if (event.target.classList.contains('twisty') && node.kind !== 'leaf') {
        node.expanded = !node.expanded;
        rebuildTree();
      }
      select(node, false);
      ui.tree.focus();
    });
    ui.bytes.addEventListener('click', (event) => {
      const row = event.target.closest('.row');
      if (!row || row.classList.contains('damage')) return;
      selectRow(rowOfLine(Number(row.dataset.line)), true);
      ui.bytes.focus();
    });
    ui.openFile.addEventListener('change', () => { if (ui.openFile.files[0]) readFile(ui.openFile.files[0]); ui.openFile.value = ''; });
    ui.importJson.addEventListener('change', () => { if (ui.importJson.files[0]) readFile(ui.importJson.files[0]); ui.importJson.value = ''; });
    ui.download.addEventListener('click', () => {
      try {
        download(new Blob([sb.save(toJson(state.root))], { type: 'application/octet-stream' }), state.fileName);
      } catch (error) {
        setStatus(`the module refuses the value: error ${error.code}: ${error.message}${error.limit ? ` (${error.limit})` : ''}`, 'error');
      }
    });
    ui.exportJson.addEventListener('click', () => {
      download(new Blob([`${toJson(state.root)}\n`], { type: 'application/json' }),
        state.fileName.replace(/\.[^.]*$/, '') + '.json');
    });
    ui.editor.addEventListener('submit', (event) => { event.preventDefault(); apply(); });
    ui.add.addEventListener('click', addAfter);
    ui.remove.addEventListener('click', removeEntry);
    ui.value.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') { fillEditor(); ui.tree.focus(); }
    });
    document.addEventListener('dragover', (event) => { event.preventDefault(); document.body.classList.add('dropping'); });
    document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      document.body.classList.remove('dropping');
      if (event.dataTransfer.files[0]) readFile(event.dataTransfer.files[0]);
    });
    window.addEventListener('resize', () => { renderTree(); renderBytes(); });
  }

  // For the browser test and for scripts: open bytes as if from a file.
  window.stashboxPage = {
    openBytes: (bytes, name) => openBytes(bytes, name),
    ready: null,
  };

  window.stashboxPage.ready = createStashbox().then((instance) => {
    sb = instance;
    wire();
    document.body.dataset.ready = 'true';
  }, (error) => {
    setStatus(`stashBox cannot start: ${error.message}`, 'error');
  });
})();

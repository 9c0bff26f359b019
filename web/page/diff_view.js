// The Differences pane: the open file compared with a second file the user
// chooses, one line per difference as the command's diff prints them and
// in its order, only the lines in view in the page. Every line is set as
// text. Choosing a line chooses the node its path names.
import { VirtualList } from './virtual_list.js';

const CLASSES = { changed: 'changed', added: 'added', removed: 'removed', 'compared by position': 'note' };

export function makeDiffPane(ui, actions) {
  const { request, select, page } = actions;
  const state = { differences: [], selected: -1, other: null };
  const make = (d) => {
    const element = document.createElement('div');
    element.className = `row ${CLASSES[d.change] || ''}`;
    element.setAttribute('role', 'option');
    element.dataset.index = d.index;
    element.setAttribute('aria-setsize', String(state.differences.length));
    element.setAttribute('aria-posinset', String(d.index + 1));
    const selected = d.index === state.selected;
    element.setAttribute('aria-selected', String(selected));
    if (selected) element.classList.add('selected');
    element.textContent = d.line;
    return element;
  };
  const list = new VirtualList(ui.diff, async (first, count) => state.differences.slice(first, first + count)
    .map((d, i) => ({ ...d, index: first + i })), make);

  function close() {
    state.differences = [];
    state.selected = -1;
    state.other = null;
    ui.diffPane.hidden = true;
    ui.diffTitle.textContent = 'Differences';
    list.top = 0;
    list.setCount(0);
  }

  function show(differences, title) {
    state.differences = differences;
    state.selected = -1;
    ui.diffPane.hidden = false;
    ui.diffTitle.textContent = title;
    ui.diff.dataset.empty = differences.length ? '' : 'The values are equal.';
    list.top = 0;
    list.setCount(differences.length);
  }

  // Compares the open file, as it is now, with the other file's bytes
  // (kept, so that an edit compares again).
  async function compare(bytes, name) {
    if (!page.worker || !page.info) return;
    state.other = { bytes, name };
    const mine = page.info.name || 'this file';
    const progress = actions.beginBusy(`Comparing ${mine} with ${name}`, null);
    page.worker.onProgress = progress;
    try {
      const { differences } = await request('diff', { bytes: bytes.slice() });
      const count = `${differences.length} ${differences.length === 1 ? 'difference' : 'differences'}`;
      show(differences, `${mine}${page.info.dirty ? ' (as edited)' : ''} → ${name}: ${count}`);
    } catch (error) {
      const which = error.side === 'second' ? name : mine;
      show([], `${mine} → ${name}`);
      ui.diff.dataset.empty = `cannot compare: ${which} does not load: ${actions.errorText(error)}`;
    } finally {
      actions.endBusy();
      // For the browser test: one more comparison shown.
      document.body.dataset.compared = String(Number(document.body.dataset.compared || 0) + 1);
    }
  }

  async function choose(index) {
    if (index < 0 || index >= state.differences.length) return;
    state.selected = index;
    list.show(index);
    list.schedule();
    const { id } = await request('nodeOfPath', { path: state.differences[index].path });
    if (id) await select(id);
  }

  ui.compareFile.addEventListener('change', async () => {
    const chosen = ui.compareFile.files[0];
    ui.compareFile.value = '';
    if (chosen) await compare(new Uint8Array(await chosen.arrayBuffer()), chosen.name);
  });
  ui.closeDiff.addEventListener('click', close);
  ui.diff.addEventListener('click', (event) => {
    const row = event.target.closest('.row');
    if (row) choose(Number(row.dataset.index));
    ui.diff.focus();
  });
  ui.diff.addEventListener('keydown', (event) => {
    const steps = { ArrowDown: 1, ArrowUp: -1, PageDown: list.visibleRows(), PageUp: -list.visibleRows() };
    let to;
    if (event.key === 'Home') to = 0;
    else if (event.key === 'End') to = state.differences.length - 1;
    else if (event.key === 'Escape') { event.preventDefault(); close(); ui.tree.focus(); return; }
    else if (steps[event.key] !== undefined) to = Math.max(0, state.selected) + steps[event.key];
    else return;
    event.preventDefault();
    choose(Math.max(0, Math.min(state.differences.length - 1, to)));
  });

  return {
    close,
    // After an edit: the comparison again, with the file as it is now.
    refresh: () => (state.other && !ui.diffPane.hidden ? compare(state.other.bytes, state.other.name) : undefined),
    list,
  };
}

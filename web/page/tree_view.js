// The Value pane: the value as a tree, only the rows in view in the page.
// Each row's kind is its record's in the file, named as the module's
// explain names it; each row says its level and its place among its
// siblings.
import { VirtualList } from './virtual_list.js';

export function makeTreePane(scroller, request, view) {
  const make = (row) => {
    const element = document.createElement('div');
    element.className = 'row';
    element.id = `node-${row.index}`;
    element.dataset.index = row.index;
    element.dataset.id = row.id;
    element.setAttribute('role', 'treeitem');
    element.setAttribute('aria-level', row.depth);
    element.setAttribute('aria-setsize', String(row.siblings));
    element.setAttribute('aria-posinset', String(row.position));
    if (row.container) element.setAttribute('aria-expanded', String(row.expanded));
    const selected = row.id === view.selectedId;
    element.setAttribute('aria-selected', String(selected));
    if (selected) element.classList.add('selected');
    element.style.paddingLeft = `${(row.depth - 1) * 1.2}em`;
    const twisty = document.createElement('span');
    twisty.className = 'twisty';
    twisty.textContent = row.container ? (row.expanded ? '▾' : '▸') : '';
    element.append(twisty);
    if (row.key !== null) {
      const key = document.createElement('span');
      key.className = 'key';
      key.textContent = `${row.key}: `;
      element.append(key);
    }
    const kind = document.createElement('span');
    kind.className = 'kind';
    kind.textContent = row.kind ? `${row.kind} ` : '';
    element.append(kind, document.createTextNode(row.text));
    return element;
  };
  const fetch = async (first, count) => (await request('tree', { first, count })).rows;
  const list = new VirtualList(scroller, fetch, make);
  // The tree's active row is the chosen one when it is drawn, and none
  // when it is not (an id must name an element of the page).
  scroller.addEventListener('rendered', () => {
    const selected = scroller.querySelector('.row.selected');
    if (selected) scroller.setAttribute('aria-activedescendant', selected.id);
    else scroller.removeAttribute('aria-activedescendant');
  });
  return list;
}

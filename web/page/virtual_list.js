// A scrolled list of rows of which only those in view are in the page.
// Its scroll height is capped far below the browsers' limit on an
// element's height (Chromium stops at 33,554,428 pixels): past the cap a
// pixel of scrolling moves more than a pixel of rows, so that the last row
// of any number is reached. `top` is the rows' own position in pixels.
// A move the page makes (a jump, a key) puts a whole row at the top: the
// end of the rows is rounded up to a whole row, and a scaled scroll snaps
// to rows, so that no move draws the first row cut off.
export const ROW_HEIGHT = 20;
const MAX_HEIGHT = 4000000;

export class VirtualList {
  // fetch(first, count) answers the rows (a promise); make(row) their
  // elements, each with its own index in row.index.
  constructor(scroller, fetch, make) {
    this.scroller = scroller;
    this.fetch = fetch;
    this.make = make;
    this.count = 0;
    this.top = 0;
    this.expected = -1;
    this.generation = 0;
    this.pending = false;
    this.window = scroller.querySelector('.window');
    this.spacer = scroller.querySelector('.spacer');
    // The end of the rows depends on the height in view, which changes
    // with the page's layout (a pane shown below, a line of text wrapping).
    this.height_ = scroller.clientHeight;
    new ResizeObserver(() => {
      if (scroller.clientHeight !== this.height_) { this.height_ = scroller.clientHeight; this.setCount(this.count); }
    }).observe(scroller);
    scroller.addEventListener('scroll', () => {
      if (Math.abs(scroller.scrollTop - this.expected) >= 1) this.top = this.fromScroll();
      this.expected = -1;
      this.schedule();
    });
  }

  // The last top that shows the last row whole, rounded up to a row.
  maxTop() {
    const over = this.count * ROW_HEIGHT - this.scroller.clientHeight;
    return over > 0 ? Math.ceil(over / ROW_HEIGHT) * ROW_HEIGHT : 0;
  }

  // The rows' height, and past their end the part of a row that rounding
  // up adds (never more than the rows when they fit: a pane whose height
  // follows its content would grow without end).
  height() {
    const max = this.maxTop();
    return Math.min(max ? max + this.scroller.clientHeight : this.count * ROW_HEIGHT, MAX_HEIGHT);
  }

  scrollMax() { return Math.max(0, this.height() - this.scroller.clientHeight); }

  scaled() { return this.maxTop() > this.scrollMax() + 1; }

  fromScroll() {
    const max = this.scrollMax();
    const top = max ? (this.scroller.scrollTop / max) * this.maxTop() : 0;
    return this.scaled() ? Math.round(top / ROW_HEIGHT) * ROW_HEIGHT : top;
  }

  setCount(count) {
    this.count = count;
    this.spacer.style.height = `${count ? this.height() : 0}px`;
    this.setTop(this.top);
  }

  setTop(top) {
    this.top = Math.max(0, Math.min(top, this.maxTop()));
    const max = this.maxTop();
    const scrollTop = max ? (this.top / max) * this.scrollMax() : 0;
    if (Math.abs(this.scroller.scrollTop - scrollTop) >= 1) {
      this.expected = Math.round(scrollTop);
      this.scroller.scrollTop = scrollTop;
    }
    this.schedule();
  }

  // Brings a row into view: when it is out of view, to near the top, so
  // that what follows it (a list's entries) is in view too.
  show(index) {
    const rowTop = index * ROW_HEIGHT;
    const height = this.scroller.clientHeight;
    if (rowTop >= this.top && rowTop + ROW_HEIGHT <= this.top + height) return;
    if (rowTop < this.top || rowTop > this.top + height) {
      this.setTop(Math.max(0, Math.floor((rowTop - Math.min(2 * ROW_HEIGHT, height / 4)) / ROW_HEIGHT) * ROW_HEIGHT));
    } else {
      this.setTop(Math.ceil((rowTop + ROW_HEIGHT - height) / ROW_HEIGHT) * ROW_HEIGHT);
    }
  }

  visibleRows() { return Math.max(1, Math.floor(this.scroller.clientHeight / ROW_HEIGHT)); }

  schedule() {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => { this.pending = false; this.render(); });
  }

  async render() {
    const generation = ++this.generation;
    const first = Math.floor(this.top / ROW_HEIGHT);
    const shift = this.top - first * ROW_HEIGHT;
    const count = Math.ceil(this.scroller.clientHeight / ROW_HEIGHT) + 2;
    const rows = this.count ? await this.fetch(first, count) : [];
    if (generation !== this.generation) return;
    const fragment = document.createDocumentFragment();
    for (const row of rows) {
      const element = this.make(row);
      element.style.top = `${(row.index - first) * ROW_HEIGHT - shift}px`;
      fragment.appendChild(element);
    }
    this.window.style.top = '0px';
    this.window.replaceChildren(fragment);
    this.rendered = generation;
    this.scroller.dispatchEvent(new Event('rendered'));
  }
}

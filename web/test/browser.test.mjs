// The page in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core, the page opened from file:// as a user opens it. Files
// come from the Linux build's command (STASHBOX_NATIVE_BUILD names that
// build's folder): every kind, a damaged file, 60,000 symbols, a 10 MB
// string. The test opens them, reads the tree and the bytes, edits a value,
// downloads the file and compares it with the command's file of the same
// value, and imports and exports JSON. It writes a screenshot of the page
// (STASHBOX_SCREENSHOT, default page.png in a new temporary folder, whose
// name it prints) and prints
// how long each file took to show, for measuring by hand.
//
// CHROMIUM names the browser (default /usr/bin/chromium).
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync, readdirSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';
import { createServer } from 'node:http';

// The driver is installed by `npm ci` in this folder (scripts/test-all.sh
// does it).
let puppeteer = null;
try {
  ({ default: puppeteer } = await import('puppeteer-core'));
} catch {
  puppeteer = null;
}

const webDir = process.env.STASHBOX_WEB_DIR;
// axe-core, pinned in package.json, for the accessibility checks.
let axePath = null;
try {
  axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
} catch {
  axePath = null;
}
const nativeBuild = process.env.STASHBOX_NATIVE_BUILD;
const stashbox = nativeBuild && join(nativeBuild, 'bin', 'stashbox');
const skip = !puppeteer || !axePath ? 'puppeteer-core or axe-core is not installed: run npm ci in web/test'
  : !nativeBuild || !existsSync(stashbox) ? 'STASHBOX_NATIVE_BUILD names no Linux build with bin/stashbox'
    : false;

const work = mkdtempSync(join(tmpdir(), 'stashbox-browser-'));
const downloads = join(work, 'downloads');
mkdirSync(downloads);

// The Linux command's file of a value given as value text.
function nativeSave(name, valueText) {
  const path = join(work, name);
  execFileSync(stashbox, ['save', path, '-'], { input: valueText, maxBuffer: 1 << 26 });
  return path;
}

const everyKind = '[#void: VOID, #integer: -2147483648, #float: 1.0, #nan: nan, ' +
  '#string: "café €", #symbol: symbol("Zoë"), #point: point(1, -2), #rect: rect(1, 2, 3, 4), ' +
  '#list: [1, [2, []]], #props: [1: #one, "k": [:]], #media: media5(x"0a0b"), #short: short12(-3)]';

let browser;
let page;

// Opens a file as the user chooses one; where the file open has edits not
// downloaded, the page asks, and `unsaved` is the answer (by default the
// edits are discarded).
async function openFile(path, input = '#open-file', unsaved = 'discard') {
  const count = await page.evaluate(() => Number(document.body.dataset.opened || 0));
  const started = performance.now();
  await (await page.$(input)).uploadFile(path);
  const asked = await page.waitForFunction((n) => (Number(document.body.dataset.opened || 0) > n ? 'opened'
    : document.body.dataset.asking === 'true' ? 'asked' : false), { timeout: 120000 }, count);
  if (await asked.jsonValue() === 'asked') {
    await page.click(`#unsaved-${unsaved}`);
    await page.waitForFunction((n) => Number(document.body.dataset.opened || 0) > n, { timeout: 120000 }, count);
  }
  // The first screen drawn: after the next frame.
  await settle(50);
  const elapsed = performance.now() - started;
  console.log(`# opened ${path.split('/').pop()} and drew it in ${elapsed.toFixed(0)} ms`);
  return elapsed;
}

// The page answers through its worker: after an action, the worker's
// answers and the frame they are drawn in.
const settle = (ms = 150) => page.evaluate((wait) => new Promise((resolve) => {
  const idle = () => (document.body.dataset.busy === 'true' ? setTimeout(idle, 20)
    : requestAnimationFrame(() => setTimeout(resolve, wait)));
  idle();
}), ms);
const treeRows = () => page.$$eval('#tree .row', (rows) => rows.map((r) => r.textContent));
const byteRows = () => page.$$eval('#bytes .row', (rows) => rows.map((r) => r.textContent));
const status = () => page.$eval('#status', (e) => e.textContent);

async function downloaded(before) {
  for (let i = 0; i < 200; ++i) {
    const files = readdirSync(downloads).filter((f) => !f.endsWith('.crdownload') && !before.includes(f));
    if (files.length) return join(downloads, files[0]);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('no download arrived');
}

// Clicks the first row of a pane that shows the text. The panes draw their
// rows anew as answers come (later on a loaded machine), so the row is
// found and clicked by its index, again if it was drawn anew meanwhile.
async function clickRow(pane, key, text) {
  for (let attempt = 1; ; ++attempt) {
    const at = await page.$$eval(`${pane} .row`, (rows, [k, t]) => {
      const row = rows.find((r) => r.textContent.includes(t));
      return row ? row.dataset[k] : null;
    }, [key, text]);
    if (at === null) throw new Error(`no row of ${pane} shows ${text}`);
    try {
      await page.click(`${pane} .row[data-${key}="${at}"]`);
      await settle();
      return;
    } catch (error) {
      if (attempt === 3) throw error;
      await settle();
    }
  }
}
const clickTreeRow = (text) => clickRow('#tree', 'index', text);

// The lines the command prints for `stashbox diff A B`.
function nativeDiff(a, b) {
  const run = spawnSync(stashbox, ['diff', a, b], { encoding: 'utf8' });
  assert.ok(run.status === 0 || run.status === 1, run.stderr);
  return run.stdout.split('\n').slice(0, -1);
}

// A file of a million integers in 20 lists, made once.
let integersPath = null;
function millionIntegers() {
  if (!integersPath) {
    const lists = [];
    for (let l = 0; l < 20; ++l) lists.push(`[${Array.from({ length: 50000 }, (_, i) => l * 50000 + i).join(', ')}]`);
    integersPath = nativeSave('integers-1m.sbx', `[${lists.join(', ')}]`);
  }
  return integersPath;
}

const selectedRow = (pane) => page.$eval(`${pane} .row.selected`, (e) => e.textContent).catch(() => null);
const note = () => page.$eval('#tool-note', (e) => e.textContent);
const decoded = () => page.$eval('#decoded', (e) => e.textContent);

// How far the first row in view is drawn above the pane's top (0 when it
// is whole).
const firstRowCut = (pane) => page.$eval(pane, (e) => {
  const top = e.getBoundingClientRect().top + e.clientTop;
  const row = [...e.querySelectorAll('.row')].find((r) => r.getBoundingClientRect().bottom > top + 0.5);
  return top - row.getBoundingClientRect().top;
});

// The tree's active row names the chosen row, or nothing when none is.
const activeRow = () => page.$eval('#tree', (e) => {
  const selected = e.querySelector('.row.selected');
  return { active: e.getAttribute('aria-activedescendant'), selected: selected ? selected.id : null };
});

// The longest main-thread task from now on, in window.longestTask.
const watchLongTasks = () => page.evaluate(() => {
  window.longestTask = 0;
  if (window.taskObserver) window.taskObserver.disconnect();
  window.taskObserver = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.longestTask = Math.max(window.longestTask, entry.duration);
  });
  window.taskObserver.observe({ type: 'longtask' });
});

// The clipboard as the page sees it, in window.clipboardText: a text, or
// a Blob's text (read only after the page has handed it on).
function stubClipboard(read = true) {
  Object.defineProperty(navigator, 'clipboard', { configurable: true,
    value: {
      writeText: async (text) => { window.clipboardText = text; window.clipboardWay = 'text'; },
      write: async (items) => {
        window.clipboardBlob = await items[0].getType('text/plain');
        window.clipboardWay = 'blob';
        if (read) setTimeout(async () => { window.clipboardText = await window.clipboardBlob.text(); }, 0);
      },
    } });
}

// The data inspector's numbers, by name, as text.
const inspector = () => page.$$eval('#inspector td[data-width]', (cells) => Object.fromEntries(cells
  .filter((c) => c.textContent !== '').map((c) => [c.dataset.width, c.textContent])));

// The numbers the bytes at an offset hold, read by Node.
function expectedNumbers(bytes, offset, little) {
  const out = {};
  const read = (name, size, reader) => {
    if (offset + size <= bytes.length) out[name] = String(reader.call(bytes, offset));
  };
  const e = little ? 'LE' : 'BE';
  read('int8', 1, bytes.readInt8); read('uint8', 1, bytes.readUInt8);
  read('int16', 2, bytes[`readInt16${e}`]); read('uint16', 2, bytes[`readUInt16${e}`]);
  read('int32', 4, bytes[`readInt32${e}`]); read('uint32', 4, bytes[`readUInt32${e}`]);
  read('float32', 4, bytes[`readFloat${e}`]);
  read('int64', 8, bytes[`readBigInt64${e}`]); read('uint64', 8, bytes[`readBigUInt64${e}`]);
  read('float', 8, bytes[`readDouble${e}`]);
  return out;
}

async function goTo(text) {
  await page.$eval('#goto-offset', (e, v) => { e.value = v; }, text);
  await page.$eval('#goto', (e) => e.requestSubmit());
  await settle();
}

test('the page in headless Chromium', { skip, timeout: 600000 }, async (t) => {
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--allow-file-access-from-files'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    userDataDir: join(work, 'profile'),
  });
  t.after(async () => {
    await browser.close();
    rmSync(work, { recursive: true, force: true });
  });
  page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  // No request may leave the page: it is one file with its scripts beside it.
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.goto(pathToFileURL(join(webDir, 'index.html')).href);
  await page.waitForFunction(() => document.body.dataset.ready === 'true');

  await t.test('a file of every kind shows as a tree of Lingo kinds, beside its bytes', async () => {
    await openFile(nativeSave('every-kind.sbx', everyKind));
    assert.match(await status(), /^ok: property list of 12 entries/);
    const rows = await treeRows();
    assert.match(rows[0], /property list \[:…\] 12 pairs/);
    for (const expected of ['#void: VOID VOID', '#integer: integer -2147483648', '#float: float 1.0',
      '#nan: float nan', '#string: string "café €"', '#symbol: symbol symbol("Zoë")', '#point: point point(1, -2)',
      '#rect: rect rect(1, 2, 3, 4)', '#list: list […] 2 entries', '#props: property list [:…] 2 pairs',
      '#media: media5 media5(x"0a0b")', '#short: short12 short12(-3)']) {
      assert.ok(rows.some((row) => row.includes(expected)), `a row shows ${expected}: ${rows.join(' | ')}`);
    }
    const bytes = await page.$$eval('#bytes .row', (r) => r.map((e) => e.textContent));
    // Offset, hex, the bytes as Mac Roman text, the meaning.
    assert.match(bytes[0], /^ {7}0 {2}00 01 +\.\. +version 1$/);
    assert.ok(bytes.some((line) => /63 61 66 8E/.test(line) && line.includes('café')), bytes.join('\n'));
  });

  await t.test('choosing a node highlights its bytes, and choosing bytes chooses the node', async () => {
    await clickTreeRow('#float: float 1.0');
    const highlighted = await page.$$eval('#bytes .row.highlight', (r) => r.map((e) => e.textContent));
    assert.equal(highlighted.length, 2, highlighted.join('\n'));
    assert.match(highlighted[0], /property: symbol #float/);
    assert.match(highlighted[1], /00 00 00 06 3F F0 00 00 00 00 00 00 .* float 1\.0/);
    await clickRow('#bytes', 'line', 'rect(1, 2, 3, 4)');
    const selected = await page.$eval('#tree .row.selected', (e) => e.textContent);
    assert.match(selected, /#rect: rect rect\(1, 2, 3, 4\)/);
    assert.equal(await page.$eval('#edit-value', (e) => e.value), 'rect(1, 2, 3, 4)');
    await clickTreeRow('#props: property list');
  });

  await t.test('the differences from the open file to another are the command diff\'s lines, in its order', async () => {
    const a = join(work, 'every-kind.sbx');
    const b = nativeSave('every-kind-b.sbx', everyKind.replace('-2147483648', '7').replace('#nan: nan, ', '')
      .replace('"café €"', '"café ¤"').replace('[1, [2, []]]', '[1, [2, [], 3]]').replace('short12(-3)]', 'short12(-3), #more: [#x: 1]]'));
    const bJson = join(work, 'every-kind-b.json');
    writeFileSync(bJson, execFileSync(stashbox, ['load', b, '--json']));
    const damaged = join(work, 'every-kind-cut.sbx');
    writeFileSync(damaged, readFileSync(b).subarray(0, 30));
    const compare = async (path) => {
      const count = await page.evaluate(() => Number(document.body.dataset.compared || 0));
      await (await page.$('#compare-file')).uploadFile(path);
      await page.waitForFunction((n) => Number(document.body.dataset.compared || 0) > n, { timeout: 60000 }, count);
      await settle();
    };
    const lines = nativeDiff(a, b);
    assert.ok(lines.length >= 5, lines.join('\n'));
    const cases = [
      { name: 'a file of the format', path: b, lines },
      { name: 'its JSON, by its content', path: bJson, lines },
      { name: 'the same file', path: a, lines: [], empty: 'The values are equal.' },
      { name: 'a damaged file', path: damaged, lines: [], empty: /^cannot compare: every-kind-cut\.sbx does not load: error \d+: / },
    ];
    for (const c of cases) {
      await compare(c.path);
      assert.equal(await page.$eval('#diff-pane', (e) => e.hidden), false, c.name);
      assert.deepEqual(await page.$$eval('#diff .row', (r) => r.map((e) => e.textContent)), c.lines, c.name);
      const empty = await page.$eval('#diff', (e) => e.dataset.empty);
      if (c.empty instanceof RegExp) assert.match(empty, c.empty, c.name); else assert.equal(empty, c.empty || '', c.name);
    }
    await compare(b);
    assert.equal(await page.$eval('#diff-title', (e) => e.textContent),
      `every-kind.sbx → every-kind-b.sbx: ${lines.length} differences`);
    // What comes green, what goes red.
    const classes = await page.$$eval('#diff .row', (r) => r.map((e) => e.className));
    lines.forEach((line, i) => {
      const kind = line.startsWith('+ ') ? 'added' : line.startsWith('- ') ? 'removed' : line.startsWith('# ') ? 'note' : 'changed';
      assert.ok(classes[i].split(' ').includes(kind), `${line}: ${classes[i]}`);
    });
    // A line chosen chooses the node its path names; one only the other
    // file has, the nearest node that holds it.
    const choose = async (prefix) => {
      const rows = await page.$$('#diff .row');
      for (const row of rows) {
        if ((await row.evaluate((e) => e.textContent)).startsWith(prefix)) { await row.click(); await settle(); return; }
      }
      throw new Error(`no difference begins ${prefix}`);
    };
    await choose('integer: ');
    assert.match(await selectedRow('#tree'), /^#integer: integer -2147483648/);
    assert.equal(await page.$eval('#node-path', (e) => e.textContent), 'integer');
    await choose('+ list.2.3: ');
    assert.match(await selectedRow('#tree'), /^[▾▸]list \[…\] 2 entries$/);
    await choose('- nan');
    assert.match(await selectedRow('#tree'), /^#nan: float nan/);
    const screenshot = process.env.STASHBOX_SCREENSHOT
      || join(mkdtempSync(join(tmpdir(), 'stashbox-screenshot-')), 'page.png');
    await page.screenshot({ path: screenshot });
    console.log(`screenshot: ${screenshot}`);
    // An edit compares again: the file as edited, and back after undo.
    await clickTreeRow('#integer: integer');
    await page.$eval('#edit-value', (e) => { e.value = '7'; });
    await page.click('#apply');
    await settle();
    const edited = await page.$$eval('#diff .row', (r) => r.map((e) => e.textContent));
    assert.deepEqual(edited, lines.filter((line) => !line.startsWith('integer: ')));
    assert.match(await page.$eval('#diff-title', (e) => e.textContent), /^every-kind\.sbx \(as edited\) → /);
    await page.click('#undo');
    await settle();
    assert.deepEqual(await page.$$eval('#diff .row', (r) => r.map((e) => e.textContent)), lines);
    assert.equal(await page.evaluate(() => document.body.dataset.dirty), 'false');
    // Escape closes the differences; opening a file closes them too.
    await page.focus('#diff');
    await page.keyboard.press('Escape');
    assert.equal(await page.$eval('#diff-pane', (e) => e.hidden), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'tree');
    await compare(b);
    await openFile(a);
    assert.equal(await page.$eval('#diff-pane', (e) => e.hidden), true);
    assert.deepEqual(await page.$$eval('#diff .row', (r) => r.length), 0);
  });

  await t.test('the keyboard moves, opens and closes the tree', async () => {
    await page.focus('#tree');
    for (const key of ['Home', 'ArrowLeft']) { await page.keyboard.press(key); await settle(); }  // closes the top list
    assert.equal((await treeRows()).length, 1);
    for (const key of ['ArrowRight', 'ArrowDown']) { await page.keyboard.press(key); await settle(); }
    assert.match(await page.$eval('#tree .row.selected', (e) => e.textContent), /#void: VOID VOID/);
    assert.equal(await page.$eval('#tree', (e) => e.getAttribute('aria-activedescendant')), 'node-1');
    // Every move names the row it chose as the tree's active one.
    for (const key of ['ArrowDown', 'ArrowDown', 'End', 'PageUp', 'Home', 'PageDown', 'ArrowUp']) {
      await page.keyboard.press(key);
      await settle();
      const { active, selected } = await activeRow();
      assert.ok(selected, `a row is chosen after ${key}`);
      assert.equal(active, selected, `after ${key}`);
    }
  });

  await t.test('an edited value downloads as the bytes the Linux module writes for it', async () => {
    await clickTreeRow('#integer: integer');
    await page.focus('#tree');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'edit-value');
    await page.$eval('#edit-value', (e) => { e.value = ''; });
    await page.keyboard.type('[#deep: 2.5]');
    await page.keyboard.press('Enter');
    await settle();
    assert.match(await status(), /^ok:/);
    await clickTreeRow('#list: list');
    await page.click('#remove');
    await settle();
    // Add entry puts a new VOID entry after the chosen one and asks for
    // its value.
    await clickTreeRow('#void: VOID');
    await page.click('#add');
    await settle();
    assert.match(await page.$eval('#tree .row.selected', (e) => e.textContent), /#new: VOID VOID/);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'edit-value');
    await page.$eval('#edit-property', (e) => { e.value = '#added'; });
    await page.$eval('#edit-value', (e) => { e.value = '"new"'; });
    await page.click('#apply');
    await settle();
    const before = readdirSync(downloads).slice();
    await page.click('#download');
    const file = await downloaded(before);
    const edited = everyKind.replace('#integer: -2147483648', '#integer: [#deep: 2.5]')
      .replace('#void: VOID, ', '#void: VOID, #added: "new", ').replace('#list: [1, [2, []]], ', '');
    assert.deepEqual(readFileSync(file), readFileSync(nativeSave('edited.sbx', edited)));
  });

  await t.test('JSON exports as the command prints it and imports back to the same file', async () => {
    const before = readdirSync(downloads).slice();
    await page.click('#export-json');
    const exported = readFileSync(await downloaded(before), 'utf8');
    // The page holds the edited value: its JSON is what the command prints
    // for the file saved from that JSON.
    const jsonFile = join(work, 'exported.json');
    writeFileSync(jsonFile, exported);
    execFileSync(stashbox, ['save', join(work, 'from-json.sbx'), '-', '--json'], { input: exported });
    const printed = execFileSync(stashbox, ['load', join(work, 'from-json.sbx'), '--json'], { encoding: 'utf8' });
    assert.equal(exported, printed);
    await openFile(jsonFile, '#import-json');
    assert.match(await status(), /^ok:/);
    // By its bytes, not its name: a stashBox file named .json, JSON
    // named .sbx.
    const named = join(work, 'really-stashbox.json');
    writeFileSync(named, readFileSync(join(work, 'from-json.sbx')));
    await openFile(named);
    assert.match(await status(), /^ok: property list of 12 entries/);
    const jsonNamed = join(work, 'really-json.sbx');
    writeFileSync(jsonNamed, exported);
    await openFile(jsonNamed);
    assert.match(await status(), /^ok: property list of 12 entries/);
    assert.ok((await treeRows()).some((row) => row.includes('#added: string "new"')));
  });

  await t.test('a damaged file shows the code, the message and the place', async () => {
    const good = readFileSync(nativeSave('good.sbx', '[#a: 1, #b: "x"]'));
    const damaged = join(work, 'damaged.sbx');
    writeFileSync(damaged, good.subarray(0, 40));
    await openFile(damaged);
    const place = "at byte 4: the symbol table's position 48 lies past the end of the 40 bytes of the file";
    assert.equal(await status(), `error 6005: problem positioning stream (${place})`);
    const lines = await byteRows();
    assert.equal(lines.at(-1), `damaged ${place}`);
    // The damaged byte is marked.
    assert.equal(await page.$eval('#bytes .damaged-byte', (e) => e.textContent), '00');
    // The field where the damage lies is the one chosen.
    assert.match(await page.$eval('#bytes .row.selected', (e) => e.textContent), /^ {7}4 {2}00 00 00 30 /);
    // The records read before the damage, as a tree.
    assert.match((await treeRows())[0], /property list property list, 2 pairs/);
  });

  await t.test('60,000 symbols open with only the rows in view in the page', async () => {
    const entries = [];
    for (let i = 0; i < 60000; ++i) entries.push(`#s${i}: ${i}`);
    await openFile(nativeSave('symbols-60000.sbx', `[${entries.join(', ')}]`));
    assert.match(await status(), /^ok: property list of 60000 entries, 60000 symbols/);
    const rows = await treeRows();
    assert.ok(rows.length < 200, `${rows.length} rows in the page`);
    assert.match(rows[1], /#s0: integer 0/);
    await page.focus('#tree');
    await page.keyboard.press('End');
    await settle();
    assert.match(await page.$eval('#tree .row.selected', (e) => e.textContent), /#s59999: integer 59999/);
    assert.equal(await firstRowCut('#tree'), 0);
    const selectedBytes = await page.$$eval('#bytes .row.selected', (r) => r.map((e) => e.textContent));
    assert.match(selectedBytes[0], /integer 59999/);
  });

  await t.test('a string of 10 MB opens', async () => {
    const text = `"${'Zoë à la café, '.repeat(700000)}"`;
    await openFile(nativeSave('string-10mb.sbx', text));
    assert.match(await status(), /^ok: string, 0 symbols, 105000\d\d bytes/);
    const rows = await treeRows();
    assert.match(rows[0], /^string "Zoë à la café, Zoë/);
  });

  await t.test('opening a file replaces all the page shows: a damaged file, then an empty one', async () => {
    const good = readFileSync(nativeSave('good2.sbx', '[#a: 1, #b: "x", #c: [1, 2, 3]]'));
    const damaged = join(work, 'damaged-late.sbx');
    // Cut in the last value: the records before it still read.
    writeFileSync(damaged, Buffer.concat([good.subarray(0, 60)]));
    await openFile(nativeSave('before.sbx', '[#keep: "old text"]'));
    await clickTreeRow('#keep');
    await openFile(damaged);
    assert.match(await status(), /^error \d+: /);
    const partial = await treeRows();
    assert.ok(partial.some((row) => row.includes('property list, 3 pairs')), partial.join(' | '));
    assert.ok(partial.some((row) => row.includes('integer 1')), partial.join(' | '));
    assert.equal(await page.$eval('#edit-value', (e) => e.value), '');
    assert.equal(await page.$eval('#edit-value', (e) => e.disabled), true);
    // No row of the old file stays active; the keys choose the records.
    assert.deepEqual(await activeRow(), { active: null, selected: null });
    await page.focus('#tree');
    await page.keyboard.press('ArrowDown');
    await settle();
    assert.match(await selectedRow('#tree'), /property list, 3 pairs/);
    assert.equal((await activeRow()).active, (await activeRow()).selected);
    const empty = join(work, 'empty.sbx');
    writeFileSync(empty, Buffer.alloc(0));
    await openFile(empty);
    assert.match(await status(), /^error 5004: .*at byte 0/);
    assert.deepEqual(await byteRows(), [(await byteRows())[0]]);
    assert.match((await byteRows())[0], /^damaged at byte 0/);
    assert.equal((await treeRows()).length, 0);
    assert.equal(await page.$eval('#edit-property', (e) => e.value), '');
    assert.equal(await page.$eval('#edit-value', (e) => e.value), '');
    assert.equal(await page.$$eval('#bytes .row.selected', (r) => r.length), 0);
  });

  await t.test('a refused edit changes nothing; undo and redo turn every edit round', async () => {
    const path = nativeSave('undo.sbx', '[#a: 1, #b: "x"]');
    await openFile(path);
    const rowsBefore = await treeRows();
    const bytesBefore = await byteRows();
    await clickTreeRow('#a: integer 1');
    const long = `symbol("${'a'.repeat(100)}")`;
    await page.$eval('#edit-value', (e, v) => { e.value = v; }, long);
    await page.click('#apply');
    await settle();
    assert.match(await page.$eval('#edit-problem', (e) => e.textContent), /^error 5002: .*at most 62/);
    assert.equal(await page.$eval('#edit-value', (e) => e.value), long);  // kept for mending
    assert.deepEqual(await treeRows(), rowsBefore);
    assert.deepEqual(await byteRows(), bytesBefore);
    assert.match(await status(), /^ok:/);
    assert.equal(await page.$eval('#undo', (e) => e.disabled), true);
    // An edit, a removal, then back and forth with the keys.
    await page.$eval('#edit-value', (e) => { e.value = '2'; });
    await page.click('#apply');
    await settle();
    await clickTreeRow('#b: string');
    await page.focus('#tree');
    await page.keyboard.press('Delete');
    await settle();
    assert.deepEqual((await treeRows()).slice(1), ['#a: integer 2']);
    assert.equal(await page.evaluate(() => document.body.dataset.dirty), 'true');
    assert.equal(await page.$eval('#unsaved', (e) => e.hidden), false);
    await page.keyboard.down('Control'); await page.keyboard.press('z'); await page.keyboard.up('Control');
    await settle();
    assert.deepEqual((await treeRows()).slice(1), ['#a: integer 2', '#b: string "x"']);
    await page.click('#undo');
    await settle();
    assert.deepEqual(await treeRows(), rowsBefore);
    assert.deepEqual(await byteRows(), bytesBefore);
    assert.equal(await page.evaluate(() => document.body.dataset.dirty), 'false');
    await page.keyboard.down('Control'); await page.keyboard.press('y'); await page.keyboard.up('Control');
    await settle();
    await page.keyboard.down('Control'); await page.keyboard.down('Shift'); await page.keyboard.press('Z');
    await page.keyboard.up('Shift'); await page.keyboard.up('Control');
    await settle();
    assert.deepEqual((await treeRows()).slice(1), ['#a: integer 2']);
    const before = readdirSync(downloads).slice();
    await page.click('#download');
    assert.deepEqual(readFileSync(await downloaded(before)), readFileSync(nativeSave('undone.sbx', '[#a: 2]')));
    assert.equal(await page.evaluate(() => document.body.dataset.dirty), 'false');
    // Add entry with the value chosen adds a blank entry at its end.
    await page.focus('#tree');
    await page.keyboard.press('Home');
    await settle();
    await page.click('#add');
    await settle();
    assert.deepEqual((await treeRows()).slice(1), ['#a: integer 2', '#new: VOID VOID']);
  });

  await t.test('the keys the page names work; the focus ring is where the focus is', async () => {
    await openFile(nativeSave('keys.sbx', '[#a: 1, #b: [1, 2, 3], #c: "x"]'));
    await page.focus('#bytes');
    await page.keyboard.press('End');
    await settle();
    assert.match((await page.$eval('#bytes .row.selected', (e) => e.textContent)), /symbol 2: length 2, #c/);
    await page.keyboard.press('Home');
    await settle();
    assert.match((await page.$eval('#bytes .row.selected', (e) => e.textContent)), /version 1/);
    await clickTreeRow('#a: integer');
    await page.focus('#edit-property');
    await page.$eval('#edit-property', (e) => { e.value = '#changed'; });
    await page.keyboard.press('Escape');
    await settle();
    assert.equal(await page.$eval('#edit-property', (e) => e.value), '#a');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'tree');
    // Tab from the top: the focus is on the file input, the ring on its
    // label, none on the (disabled) button after it.
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'open-file');
    const outline = (selector) => page.$eval(selector, (e) => getComputedStyle(e).outlineStyle);
    assert.equal(await outline('#download'), 'none');
    assert.equal(await outline('label[for="open-file"]'), 'solid');
  });

  await t.test('find by key, by text and by bytes, forward and back, round the end', async () => {
    const path = nativeSave('find.sbx', '[#alpha: "needle one", #beta: [#alphabet: 2, #gamma: "x"], #delta: "Needle two"]');
    await openFile(path);
    const find = async (query, by, back = false) => {
      await page.$eval('#search-text', (e, v) => { e.value = v; }, query);
      await page.select('#search-by', by);
      await page.click(back ? '#find-previous' : '#find-next');
      await settle();
    };
    // From the value (chosen when the file opens), each step's node.
    const steps = [
      { query: 'alpha', by: 'key', tree: /^#alpha: string "needle one"/ },
      { query: 'alpha', by: 'key', tree: /^#alphabet: integer 2/ },
      { query: 'alpha', by: 'key', tree: /^#alpha: string/ },  // round the end
      { query: 'alpha', by: 'key', back: true, tree: /^#alphabet: integer 2/ },
      { query: 'NEEDLE', by: 'text', tree: /^#delta: string "Needle two"/ },
      { query: 'needle', by: 'text', tree: /^#alpha: string "needle one"/ },
      { query: 'needle', by: 'text', back: true, tree: /^#delta: string/ },
      { query: 'gamma', by: 'text', tree: /^#delta: string/, note: 'no value holds “gamma”' },
      { query: 'zzz', by: 'key', tree: /^#delta: string/, note: 'no property holds “zzz”' },
    ];
    for (const step of steps) {
      await find(step.query, step.by, step.back);
      const what = `${step.by} ${step.query}${step.back ? ' back' : ''}`;
      assert.match(await selectedRow('#tree'), step.tree, what);
      assert.equal(await note(), step.note || '', what);
    }
    // Bytes: every place they stand, in order, and back.
    const bytes = readFileSync(path);
    const needle = Buffer.from([0, 0, 0, 3]);  // a string's type code
    const places = [];
    for (let at = bytes.indexOf(needle); at >= 0; at = bytes.indexOf(needle, at + 1)) places.push(at);
    assert.ok(places.length >= 3);
    await goTo('0');
    for (const at of places) {
      await find('00 00 00 03', 'bytes');
      assert.equal(await note(), `found at byte ${at}`);
      assert.equal(await page.$$eval('#bytes .b.cursor', (b) => b.length), 1);
      assert.match(await decoded(), new RegExp(`^at ${at} `));
    }
    await find('0x00000003', 'bytes');
    assert.equal(await note(), `found at byte ${places[0]}`);
    await find('00 00 00 03', 'bytes', true);
    assert.equal(await note(), `found at byte ${places.at(-1)}`);
    await find('00 0', 'bytes');
    assert.match(await note(), /^bytes are hex digits in pairs/);
    await find('ff ee dd', 'bytes');
    assert.equal(await note(), 'no bytes ff ee dd');
  });

  await t.test('go to an offset, in decimal or hex, and the bytes there read as the format\'s numbers', async () => {
    const path = nativeSave('numbers.sbx', '[#i: -2, #f: 1.5, #s: #sym]');
    await openFile(path);
    const bytes = readFileSync(path);
    const at = (hex) => bytes.indexOf(Buffer.from(hex, 'hex'));
    const cases = [
      { go: '0', row: /^ {7}0 {2}00 01 .*version 1$/, decoded: /^at 0 \(0x0\) · symbol 1 / },
      { go: String(at('fffffffe')), row: /integer -2/, decoded: /^at \d+ \(0x[0-9A-F]+\) · symbol 65535 \(no such symbol\)$/ },
      { go: `0x${at('3ff8000000000000').toString(16)}`, row: /float 1\.5/, decoded: /^at \d+ / },
      // A symbol's index, named from the table.
      { go: String(at('000000020003') + 4), row: /symbol #sym/, decoded: /· symbol 3 #sym$/ },
    ];
    for (const c of cases) {
      await goTo(c.go);
      assert.equal(await note(), '', c.go);
      assert.match(await selectedRow('#bytes'), c.row, c.go);
      assert.match(await decoded(), c.decoded, c.go);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'bytes');
      // Every width, in both byte orders, as the file's bytes read.
      const offset = Number(/^at (\d+)/.exec(await decoded())[1]);
      for (const order of ['big', 'little']) {
        await page.select('#byte-order', order);
        await settle(50);
        assert.deepEqual(await inspector(), expectedNumbers(bytes, offset, order === 'little'), `${c.go} ${order}`);
      }
      await page.select('#byte-order', 'big');
    }
    // Decimal digits, or hex as the offsets are shown (0x… is hex either
    // way); anything else is no offset.
    for (const bad of [String(bytes.length), 'twelve', '-1', '1e2', '2.0', '0x', '2A']) {
      await goTo(bad);
      assert.equal(await note(), `no byte ${bad} in this file of ${bytes.length} bytes`);
    }
    // Offsets in hex, and back.
    await page.click('#hex-offsets');
    await settle();
    assert.match((await byteRows())[1], /^00000002 {2}00 04/);
    for (const [go, offset] of [['2A', 0x2a], ['0x2a', 0x2a], ['10', 16]]) {
      await goTo(go);
      assert.equal(await note(), '', go);
      assert.match(await decoded(), new RegExp(`^at ${offset} `), go);
    }
    await goTo('1e');
    assert.equal(await note(), '', '1e is a hex offset');
    assert.match(await decoded(), /^at 30 /);
    await goTo('2G');
    assert.equal(await note(), `no byte 2G in this file of ${bytes.length} bytes`);
    await page.click('#hex-offsets');
    await settle();
    assert.match((await byteRows())[1], /^ {7}2 {2}00 04/);
  });

  await t.test('copy path and copy value give a path the command\'s get takes and the value it prints', async () => {
    const long = 'z'.repeat(150000);  // too long for the editor, whole on the clipboard
    const path = nativeSave('copy.sbx', `[#a: [1, [#x: "q"]], "k": 2.5, #long: "${long}", symbol("Zoë"): #sym]`);
    await openFile(path);
    await page.evaluate(stubClipboard);
    const copied = async (button) => {
      await page.evaluate(() => { window.clipboardText = null; });
      await page.click(button);
      await page.waitForFunction(() => window.clipboardText !== null);
      return page.evaluate(() => window.clipboardText);
    };
    for (const row of ['#x: string "q"', '"k": float 2.5', '#long: string', 'symbol("Zoë"): symbol']) {
      if (row === '#x: string "q"') await page.click('#expand-all');
      await settle();
      await clickTreeRow(row);
      const nodePath = await copied('#copy-path');
      assert.equal(nodePath, await page.$eval('#node-path', (e) => e.textContent), row);
      const value = await copied('#copy-value');
      const printed = execFileSync(stashbox, ['get', path, nodePath], { encoding: 'utf8', maxBuffer: 1 << 24 });
      assert.equal(`${value}\n`, printed, `${row} at ${nodePath}`);
    }
    await page.evaluate(() => { delete navigator.clipboard; });
  });

  await t.test('the chosen node\'s JSON exports as get --json prints it; the file panel counts what explain shows', async () => {
    const path = nativeSave('node-json.sbx', '[#a: [1, [#x: "q"]], "k": 2.5, symbol("Zoë"): #sym]');
    await openFile(path);
    await page.click('#expand-all');
    await settle();
    for (const row of ['#a: list', '#x: string "q"', '"k": float 2.5', 'symbol("Zoë"): symbol']) {
      await clickTreeRow(row);
      const nodePath = await page.$eval('#node-path', (e) => e.textContent);
      const before = readdirSync(downloads).slice();
      await page.click('#export-node');
      const exported = readFileSync(await downloaded(before), 'utf8');
      assert.equal(exported, execFileSync(stashbox, ['get', path, nodePath, '--json'], { encoding: 'utf8' }), row);
    }
    const facts = await page.$$eval('#file-facts dt', (terms) => Object.fromEntries(terms
      .map((dt) => [dt.textContent, dt.nextElementSibling.textContent])));
    const bytes = readFileSync(path);
    const explained = execFileSync(stashbox, ['explain', path], { encoding: 'utf8' }).split('\n');
    const table = Number(/symbol table at offset (\d+)/.exec(explained.join('\n'))[1]);
    const records = explained.filter((line) => { const m = /^ *(\d+)  /.exec(line); return m && Number(m[1]) >= 12 && Number(m[1]) < table; });
    assert.equal(facts.size, `${bytes.length} bytes`);
    assert.equal(facts.records, String(records.length));
    assert.equal(facts.symbols, /symbol count (\d+)/.exec(explained.join('\n'))[1]);
    assert.match(facts.kinds, /^property list 2, symbol 4, list 1, integer 1, string 2, float 1$/);
  });

  await t.test('copy path and copy value are off where they have nothing to give; rows say their place', async () => {
    const good = readFileSync(nativeSave('places.sbx', '[#a: 1, #b: [1, 2, 3], #c: "x"]'));
    await openFile(join(work, 'places.sbx'));
    const places = () => page.$$eval('#tree .row', (rows) => rows.map((r) => [r.textContent.replace(/^[▾▸]/, ''),
      r.getAttribute('aria-level'), r.getAttribute('aria-posinset'), r.getAttribute('aria-setsize')]));
    await page.click('#expand-all');
    await settle();
    assert.deepEqual(await places(), [
      ['property list [:…] 3 pairs', '1', '1', '1'], ['#a: integer 1', '2', '1', '3'],
      ['#b: list […] 3 entries', '2', '2', '3'], ['integer 1', '3', '1', '3'], ['integer 2', '3', '2', '3'],
      ['integer 3', '3', '3', '3'], ['#c: string "x"', '2', '3', '3']]);
    const lines = await page.$$eval('#bytes .row', (rows) => rows.map((r) => [r.getAttribute('aria-posinset'), r.getAttribute('aria-setsize')]));
    lines.forEach(([position, size], i) => { assert.equal(position, String(i + 1)); assert.equal(size, String(lines.length)); });
    const enabled = () => page.$$eval('#copy-path, #copy-value, #export-node', (b) => b.map((e) => !e.disabled));
    assert.deepEqual(await enabled(), [true, true, true]);
    const damaged = join(work, 'places-cut.sbx');
    writeFileSync(damaged, good.subarray(0, 40));
    await openFile(damaged);
    assert.deepEqual(await enabled(), [false, false, false]);
    await page.focus('#tree');
    await page.keyboard.press('ArrowDown');
    await settle();
    assert.ok(await selectedRow('#tree'));
    assert.deepEqual(await enabled(), [false, false, false]);
  });

  await t.test('opening another file over edits not downloaded asks: keep, download, discard', async () => {
    const edited = nativeSave('asked.sbx', '[#a: 1]');
    const other = nativeSave('other.sbx', '[#other: 2]');
    const edit = async () => {
      await clickTreeRow('#a: integer');
      await page.$eval('#edit-value', (e) => { e.value = '5'; });
      await page.click('#apply');
      await settle();
      assert.equal(await page.evaluate(() => document.body.dataset.dirty), 'true');
    };
    await openFile(edited);
    await edit();
    await openFile(other, '#open-file', 'keep');
    assert.equal(await status(), 'other.sbx was not opened: the edits to asked.sbx are kept.');
    assert.deepEqual((await treeRows()).slice(1), ['#a: integer 5']);
    assert.equal(await page.evaluate(() => document.body.dataset.dirty), 'true');
    assert.equal(await page.$eval('#undo', (e) => e.disabled), false);
    // Download: the edited file arrives, then the other opens.
    const before = readdirSync(downloads).slice();
    await openFile(other, '#open-file', 'download');
    assert.deepEqual(readFileSync(await downloaded(before)), readFileSync(nativeSave('asked-5.sbx', '[#a: 5]')));
    assert.deepEqual((await treeRows()).slice(1), ['#other: integer 2']);
    await openFile(edited);
    await edit();
    await openFile(other, '#open-file', 'discard');
    assert.deepEqual((await treeRows()).slice(1), ['#other: integer 2']);
    assert.equal(await page.evaluate(() => document.body.dataset.dirty), 'false');
    // A file that went away while the page asked: the page says so, and
    // the file before stays open with its edits.
    await openFile(edited);
    await edit();
    const going = nativeSave('going.sbx', '[#going: 1]');
    const count = await page.evaluate(() => Number(document.body.dataset.opened || 0));
    await (await page.$('#open-file')).uploadFile(going);
    await page.waitForFunction(() => document.body.dataset.asking === 'true');
    rmSync(going);
    await page.click('#unsaved-discard');
    await page.waitForFunction((n) => Number(document.body.dataset.opened || 0) > n, {}, count);
    assert.equal(await status(), 'cannot read going.sbx: it changed or went away after it was chosen; choose it again. The file before stays open.');
    assert.deepEqual((await treeRows()).slice(1), ['#a: integer 5']);
    assert.equal(await page.title(), '• stashBox: asked.sbx');
    // Bytes pasted as hex, and JSON pasted, open as files.
    const paste = (text) => page.evaluate((t) => {
      const data = new DataTransfer();
      data.setData('text/plain', t);
      document.body.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
    }, text);
    const count2 = await page.evaluate(() => Number(document.body.dataset.opened || 0));
    await paste(readFileSync(other).toString('hex').replace(/(..)/g, '$1 '));
    await page.waitForFunction(() => document.body.dataset.asking === 'true');
    await page.click('#unsaved-discard');
    await page.waitForFunction((n) => Number(document.body.dataset.opened || 0) > n, {}, count2);
    await settle();
    assert.deepEqual((await treeRows()).slice(1), ['#other: integer 2']);
    assert.equal(await page.title(), 'stashBox: pasted.sbx');
    const count3 = await page.evaluate(() => Number(document.body.dataset.opened || 0));
    await paste('{"proplist":[[{"symbol":"pasted"},1.0]]}');
    await page.waitForFunction((n) => Number(document.body.dataset.opened || 0) > n, {}, count3);
    await settle();
    assert.deepEqual((await treeRows()).slice(1), ['#pasted: float 1.0']);
  });

  await t.test('the cursor goes on the byte clicked and moves a byte at a time; Shift chooses bytes, copied as hex', async () => {
    const path = nativeSave('cursor.sbx', `[#s: "${'abcdefghij'.repeat(5)}", #i: 7]`);
    const bytes = readFileSync(path);
    await openFile(path);
    await page.evaluate(stubClipboard);
    // The string's second line of bytes, its 10th byte.
    const offset = await page.$$eval('#bytes .row', (rows) => Number(rows[rows.findIndex((r) => r.textContent.includes('string "abcd')) + 1].dataset.offset));
    const clickByte = (i) => page.click(`#bytes .row[data-offset="${offset}"] .b[data-i="${i}"]`);
    await clickByte(9);
    await settle();
    assert.match(await decoded(), new RegExp(`^at ${offset + 9} `));
    assert.deepEqual(await inspector(), expectedNumbers(bytes, offset + 9, false));
    await page.keyboard.press('ArrowRight');
    await settle();
    assert.match(await decoded(), new RegExp(`^at ${offset + 10} `));
    for (let i = 0; i < 11; ++i) await page.keyboard.press('ArrowLeft');
    await settle();
    assert.match(await decoded(), new RegExp(`^at ${offset - 1} `), 'over the line before\'s end');
    // Shift: from the cursor to three bytes on, copied as the file's hex.
    for (let i = 0; i < 3; ++i) { await page.keyboard.down('Shift'); await page.keyboard.press('ArrowRight'); await page.keyboard.up('Shift'); }
    await settle();
    assert.match(await decoded(), / · 4 bytes chosen$/);
    assert.equal(await page.$$eval('#bytes .b.chosen', (b) => b.length), 4);
    await page.evaluate(() => { window.clipboardText = null; });
    await page.click('#copy-hex');
    await page.waitForFunction(() => window.clipboardText !== null);
    const hexOf = (start, end) => bytes.subarray(start, end).toString('hex').toUpperCase().replace(/(..)(?!$)/g, '$1 ');
    assert.equal(await page.evaluate(() => window.clipboardText), hexOf(offset - 1, offset + 3));
    // Shift with a click; a node chosen and no range: its bytes.
    await clickByte(0);
    await settle();
    await page.keyboard.down('Shift');
    await clickByte(5);
    await page.keyboard.up('Shift');
    await settle();
    await page.evaluate(() => { window.clipboardText = null; });
    await page.click('#copy-hex');
    await page.waitForFunction(() => window.clipboardText !== null);
    assert.equal(await page.evaluate(() => window.clipboardText), hexOf(offset, offset + 6));
    await clickTreeRow('#i: integer 7');
    const at = bytes.indexOf(Buffer.from('0000000100000007', 'hex'));
    assert.deepEqual(await page.$$eval('#bytes .b.in-node', (b) => b.map((e) => e.textContent)).then((b) => b.slice(-8)),
      ['00', '00', '00', '01', '00', '00', '00', '07']);
    await page.evaluate(() => { window.clipboardText = null; });
    await page.click('#copy-hex');
    await page.waitForFunction(() => window.clipboardText !== null);
    const range = bytes.lastIndexOf(Buffer.from('00000002', 'hex'), at);  // the property's record first
    assert.equal(await page.evaluate(() => window.clipboardText), hexOf(range, at + 8));
    // The meaning whole: sideways, in the tooltip and below the pane.
    assert.ok(await page.$eval('#bytes', (e) => e.scrollWidth >= e.querySelector('.row .meaning').getBoundingClientRect().right - e.getBoundingClientRect().left + e.scrollLeft - 1));
    assert.match(await page.$eval('#line-meaning', (e) => e.textContent), /^integer 7$/);
    assert.equal(await page.$eval('#bytes-columns', (e) => e.textContent.trim().split(/ {2,}/).join('|')), 'offset|bytes, in hex|text as read|meaning');
    await page.evaluate(() => { delete navigator.clipboard; });
  });

  await t.test('find sends one request for each search, and a key waits for the node it follows', async () => {
    await openFile(nativeSave('find-once.sbx', '[#alpha: "one", #beta: "two", #gamma: "three"]'));
    const searches = () => page.evaluate(() => Number(document.body.dataset.searches || 0));
    await page.$eval('#search-text', (e) => { e.value = 'two'; });
    await page.select('#search-by', 'text');
    for (const how of ['click', 'Enter']) {
      const before = await searches();
      if (how === 'click') await page.click('#find-next');
      else { await page.focus('#search-text'); await page.keyboard.press('Enter'); }
      await settle();
      assert.equal(await searches(), before + 1, how);
      assert.match(await selectedRow('#tree'), /^#beta: string "two"/, how);
    }
  });

  await t.test('a key pressed before the page has the chosen node acts on that node', async () => {
    await openFile(nativeSave('key-early.sbx', '[#big: [1, 2, 3], #after: 1, #last: 2]'));
    // A click and a key in one go: the key comes before the worker's
    // answer to the click can.
    await page.evaluate(() => {
      const row = [...document.querySelectorAll('#tree .row')].find((r) => r.textContent.includes('#after: integer 1'));
      row.click();
      document.getElementById('tree').dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
    });
    await settle(300);
    assert.match(await selectedRow('#tree'), /^#last: integer 2/);
  });

  await t.test('expand all opens every list; collapse all closes them and keeps them closed', async () => {
    await openFile(nativeSave('expand.sbx', '[#a: [1, [2, [3]]], #b: [#c: [4]], #d: 5]'));
    const all = ['property list [:…] 3 pairs', '#a: list […] 2 entries', 'integer 1', 'list […] 2 entries', 'integer 2',
      'list […] 1 entry', 'integer 3', '#b: property list [:…] 1 pair', '#c: list […] 1 entry', 'integer 4', '#d: integer 5'];
    const shown = async () => (await treeRows()).map((row) => row.replace(/^[▾▸]?/, ''));
    assert.deepEqual(await shown(), [all[0], all[1], all[7], all[10]]);
    await page.click('#expand-all');
    await settle();
    assert.deepEqual(await shown(), all);
    // The deepest entry chosen: collapsing chooses the row left that holds
    // it, and opens nothing again.
    await clickTreeRow('integer 3');
    await page.click('#collapse-all');
    await settle();
    assert.deepEqual(await shown(), [all[0], all[1], all[7], all[10]]);
    assert.match(await selectedRow('#tree'), /^▸#a: list/);
    assert.equal(await page.$eval('#node-path', (e) => e.textContent), 'a');
    assert.deepEqual(await page.$$eval('#tree .row[aria-expanded]', (r) => r.map((e) => e.getAttribute('aria-expanded'))),
      ['true', 'false', 'false']);
  });

  await t.test('below 700 px the panes stack, and an error wraps without moving the buttons', async () => {
    await page.setViewport({ width: 375, height: 800 });
    await openFile(nativeSave('narrow.sbx', '[#a: 1]'));
    const box = (selector) => page.$eval(selector, (e) => { const r = e.getBoundingClientRect(); return { top: r.top, bottom: r.bottom, left: r.left, right: r.right }; });
    const tree = await box('#tree');
    const bytes = await box('#bytes');
    assert.ok(bytes.top >= tree.bottom, `${JSON.stringify(tree)} ${JSON.stringify(bytes)}`);
    assert.ok(bytes.right <= 375 && tree.right <= 375);
    await clickTreeRow('#a: integer');
    const apply = await box('#apply');
    await page.$eval('#edit-value', (e) => { e.value = `symbol("${'a'.repeat(100)}")`; });
    await page.click('#apply');
    await settle();
    assert.deepEqual(await box('#apply'), apply);
    await page.setViewport({ width: 1280, height: 800 });
  });

  await t.test('an opening can be cancelled, and the file before stays open', async () => {
    await openFile(nativeSave('stays.sbx', '[#stays: 1]'));
    const rows = await treeRows();
    const count = await page.evaluate(() => Number(document.body.dataset.opened || 0));
    await (await page.$('#open-file')).uploadFile(millionIntegers());
    await page.waitForSelector('#progress:not([hidden]) #cancel:not([hidden])', { timeout: 60000 });
    assert.match(await page.$eval('#progress-text', (e) => e.textContent), /^Opening integers-1m\.sbx/);
    await page.click('#cancel');
    await page.waitForFunction((n) => Number(document.body.dataset.opened || 0) > n, { timeout: 60000 }, count);
    await settle();
    assert.equal(await status(), 'Opening integers-1m.sbx was cancelled. The file before stays open.');
    assert.equal(await page.$eval('#progress', (e) => e.hidden), true);
    assert.deepEqual(await treeRows(), rows);
    assert.equal(await page.title(), 'stashBox: stays.sbx');
    // The file before still answers: its worker was kept.
    await clickTreeRow('#stays: integer 1');
    assert.equal(await page.$eval('#edit-value', (e) => e.value), '1');
  });

  await t.test('a million integers open at every width with no long task, only the rows in view drawn', async () => {
    const path = millionIntegers();
    for (const [width, height] of [[1280, 800], [375, 812], [640, 400], [699, 800]]) {
      const size = `${width}×${height}`;
      await page.setViewport({ width, height });
      await watchLongTasks();
      const elapsed = await openFile(path);
      assert.match(await status(), /^ok: list of 20 entries/, size);
      await clickTreeRow('list […] 50000 entries');
      await page.focus('#tree');
      for (const key of ['ArrowRight', 'End', 'PageUp']) { await page.keyboard.press(key); await settle(); }
      const longest = await page.evaluate(() => window.longestTask);
      const panes = await page.evaluate(() => Object.fromEntries(['tree', 'bytes'].map((id) => {
        const e = document.getElementById(id);
        return [id, { drawn: e.querySelectorAll('.row').length, shown: Math.ceil(e.clientHeight / 20), height: e.getBoundingClientRect().height }];
      })));
      const layout = await page.evaluate(() => ({
        page: document.documentElement.scrollHeight,
        treeBottom: document.getElementById('tree').getBoundingClientRect().bottom + scrollY,
        editor: document.getElementById('edit-value').getBoundingClientRect().top + scrollY,
      }));
      console.log(`# ${size}: opened in ${elapsed.toFixed(0)} ms, longest task ${longest.toFixed(0)} ms, rows drawn `
        + `tree ${panes.tree.drawn} of ${panes.tree.shown} shown, bytes ${panes.bytes.drawn} of ${panes.bytes.shown}, page ${layout.page} px`);
      assert.ok(longest < 50, `${size}: a task of ${longest} ms`);
      for (const [name, pane] of Object.entries(panes)) {
        assert.ok(pane.drawn <= 2 * pane.shown, `${size}: ${name} draws ${pane.drawn} rows, shows ${pane.shown}`);
        assert.ok(pane.height <= height, `${size}: ${name} is ${pane.height} px high`);
      }
      // The editor right below the tree, the page a few screens long.
      assert.ok(layout.editor - layout.treeBottom < 120, `${size}: ${JSON.stringify(layout)}`);
      assert.ok(layout.page <= 4 * height, `${size}: ${JSON.stringify(layout)}`);
    }
    await page.setViewport({ width: 1280, height: 800 });
  });

  // An opening cancelled, then the same file opened again: the sequence
  // that once left the second opening waiting on a busy machine.
  await t.test('a cancelled opening and the same file again: every round ends, the file open', async () => {
    const path = millionIntegers();
    const rounds = Number(process.env.STASHBOX_REOPEN_ROUNDS || 50);
    const opened = () => page.evaluate(() => Number(document.body.dataset.opened || 0));
    const failures = () => page.evaluate(() => Number(document.body.dataset.readFailures || 0));
    const failedBefore = await failures();
    let late = 0;
    const started = performance.now();
    for (let round = 1; round <= rounds; ++round) {
      let count = await opened();
      await (await page.$('#open-file')).uploadFile(path);
      await page.waitForSelector('#progress:not([hidden]) #cancel:not([hidden])', { timeout: 60000 });
      // Clicked even if it went away meanwhile (the file open): then it does nothing.
      await page.$eval('#cancel', (e) => e.click());
      await page.waitForFunction((n) => Number(document.body.dataset.opened || 0) > n, { timeout: 60000 }, count);
      // A Cancel that comes once the file is open is too late to stop it.
      const ended = await status();
      if (/^ok: list of 20 entries/.test(ended)) {
        ++late;
        await settle();
        await clickTreeRow('list […] 50000 entries');  // its worker still answers
        assert.match(await page.$eval('#node-path', (e) => e.textContent), /^\d+$/, `round ${round}`);
      }
      else assert.match(ended, /^Opening integers-1m\.sbx was cancelled\./, `round ${round}`);
      count = await opened();
      await (await page.$('#open-file')).uploadFile(path);
      await page.waitForFunction((n) => Number(document.body.dataset.opened || 0) > n, { timeout: 60000 }, count);
      assert.match(await status(), /^ok: list of 20 entries/, `round ${round}`);
    }
    assert.equal(await failures(), failedBefore, 'no read of the file failed');
    assert.ok(late < rounds, 'some opening was cancelled');
    console.log(`# ${rounds} rounds of a cancelled opening and the same file again in ${((performance.now() - started) / 1000).toFixed(1)} s`
      + ` (${late} cancelled too late, the file open)`);
  });

  await t.test('a million integers open with the page answering; the last byte of 64 MB is reached', async () => {
    const path = millionIntegers();
    await watchLongTasks();
    await openFile(path);
    assert.match(await status(), /^ok: list of 20 entries/);
    await clickTreeRow('list […] 50000 entries');
    const longest = await page.evaluate(() => window.longestTask);
    console.log(`# the longest main-thread task while a million integers opened: ${longest.toFixed(0)} ms`);
    assert.ok(longest < 50, `a task of ${longest} ms`);
    // 64 MB: four million lines of bytes, past any element's height.
    const big = join(work, 'string-64mb.sbx');
    execFileSync(stashbox, ['save', big, '-'], { input: `"${'y'.repeat(64 << 20)}"`, maxBuffer: 1 << 28 });
    await openFile(big);
    // Jumps draw the first row whole, past the element height limit too.
    for (const go of ['0x1234', '40000000', String(64 << 20)]) {
      await goTo(go);
      assert.equal(await firstRowCut('#bytes'), 0, `after going to ${go}`);
    }
    await page.focus('#bytes');
    for (const key of ['Home', 'PageDown', 'PageDown', 'End']) {
      await page.keyboard.press(key);
      await settle();
      assert.equal(await firstRowCut('#bytes'), 0, `after ${key}`);
    }
    const size = readFileSync(big).length;
    const last = await byteRows();
    // The last line holds the file's last byte.
    const [, offset, hex] = /^ *(\d+) {2}((?:[0-9A-F]{2} ?)+)/.exec(last.at(-1));
    assert.equal(Number(offset) + hex.trim().split(' ').length, size, last.slice(-3).join('\n'));
    assert.match(await page.$eval('#bytes .row.selected', (e) => e.textContent), /./);
    const bottom = await page.$eval('#bytes', (e) => {
      const rows = [...e.querySelectorAll('.row')];
      const view = e.getBoundingClientRect();
      return rows.filter((r) => r.getBoundingClientRect().bottom <= view.bottom + 1).map((r) => r.textContent).at(-1);
    });
    assert.equal(bottom, last.at(-1));

    // A search of 64 MB shows its progress and stops when asked; a search
    // sent while another runs stops that one, whose answer never shows.
    const notes = await page.evaluateHandle(() => {
      const seen = [];
      new MutationObserver(() => seen.push(document.getElementById('tool-note').textContent))
        .observe(document.getElementById('tool-note'), { childList: true, characterData: true, subtree: true });
      return seen;
    });
    // Bytes that begin as every place does: a search of seconds.
    const absent = `${'79 '.repeat(255)}ff`;
    await page.select('#search-by', 'bytes');
    await page.$eval('#search-text', (e, v) => { e.value = v; }, absent);
    await goTo('0');
    await page.click('#find-next');
    await page.waitForSelector('#progress:not([hidden]) #cancel:not([hidden])', { timeout: 20000 });
    assert.match(await page.$eval('#progress-text', (e) => e.textContent), /^Finding bytes “79 79 /);
    await page.click('#cancel');
    await page.waitForFunction(() => document.getElementById('tool-note').textContent !== '', { timeout: 120000 });
    assert.equal(await note(), `the search for “${absent}” was stopped`);
    assert.equal(await page.$eval('#progress', (e) => e.hidden), true);
    const searches = await page.evaluate(() => Number(document.body.dataset.searches || 0));
    await page.click('#find-next');
    await page.$eval('#search-text', (e) => { e.value = '79 79 79'; });
    await page.$eval('#search', (e) => e.requestSubmit());
    await page.waitForFunction((n) => Number(document.body.dataset.searches || 0) >= n + 2, { timeout: 20000 }, searches);
    await settle();
    const yyy = readFileSync(big).indexOf(Buffer.from('797979', 'hex'));
    assert.equal(await note(), `found at byte ${yyy}`);
    assert.ok(!(await notes.jsonValue()).some((text) => text.includes('no bytes')), (await notes.jsonValue()).join(' | '));
  });

  await t.test('a value of 40 MB is copied and exported with no long task', async () => {
    const path = join(work, 'string-40mb.sbx');
    execFileSync(stashbox, ['save', path, '-'], { input: `"${'q'.repeat(40 << 20)}"`, maxBuffer: 1 << 27 });
    await openFile(path);
    await page.evaluate(stubClipboard, false);
    await watchLongTasks();
    await page.click('#copy-value');
    await page.waitForFunction(() => window.clipboardBlob, { timeout: 60000 });
    const before = readdirSync(downloads).slice();
    await page.click('#export-json');
    const exported = await downloaded(before);
    const longest = await page.evaluate(() => window.longestTask);
    console.log(`# the longest main-thread task while 40 MB were copied and exported: ${longest.toFixed(0)} ms`);
    assert.ok(longest < 50, `a task of ${longest} ms`);
    const printed = execFileSync(stashbox, ['load', path], { maxBuffer: 1 << 27 });
    assert.equal(await page.evaluate(() => window.clipboardBlob.size), printed.length - 1);
    assert.equal(await page.evaluate(async () => (await window.clipboardBlob.text()).slice(0, 3)), '"qq');
    assert.ok(readFileSync(exported).equals(execFileSync(stashbox, ['load', path, '--json'], { maxBuffer: 1 << 27 })));
    await page.evaluate(() => { delete navigator.clipboard; delete window.clipboardBlob; });
  });

  await t.test('an undo back to the file as opened downloads its bytes, a value the page reads as #unknown too', async () => {
    const bytes = readFileSync(nativeSave('opaque.sbx', '[#a: 1, #b: short12(0)]'));
    // The short12 record's code made 13: a kind whose record holds the
    // index of a symbol, read back as #unknown.
    const at = bytes.indexOf(Buffer.from('0000000c0000', 'hex'));
    bytes.writeUInt32BE(13, at);
    const path = join(work, 'opaque-13.sbx');
    writeFileSync(path, bytes);
    await openFile(path);
    assert.match(await status(), /^ok:/);
    assert.ok((await treeRows()).some((row) => row.startsWith('#b: opaque ')), (await treeRows()).join(' | '));
    await clickTreeRow('#a: integer 1');
    await page.$eval('#edit-value', (e) => { e.value = '2'; });
    await page.click('#apply');
    await settle();
    assert.equal(await page.evaluate(() => document.body.dataset.dirty), 'true');
    await page.click('#undo');
    await settle();
    assert.equal(await page.evaluate(() => document.body.dataset.dirty), 'false');
    const before = readdirSync(downloads).slice();
    await page.click('#download');
    const first = await downloaded(before);
    assert.deepEqual(readFileSync(first), bytes);
    rmSync(first);  // the browser writes a second download of one name over the first
    // Redone and undone again: the same.
    await page.click('#redo');
    await settle();
    await page.click('#undo');
    await settle();
    const before2 = readdirSync(downloads).slice();
    await page.click('#download');
    assert.deepEqual(readFileSync(await downloaded(before2)), bytes);
  });

  await t.test('axe finds no violation in the light scheme or the dark', async () => {
    await page.setViewport({ width: 1280, height: 800 });
    const path = join(work, 'every-kind.sbx');
    await openFile(path);
    await clickTreeRow('#string: string');
    await page.$eval('#file-panel', (e) => { e.open = true; });
    await page.addScriptTag({ path: axePath });
    for (const scheme of ['light', 'dark']) {
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
      await settle();
      const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] }))
        .violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.length} nodes, ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`));
      assert.deepEqual(violations, [], scheme);
      if (scheme === 'dark' && process.env.STASHBOX_DARK_SCREENSHOT) await page.screenshot({ path: process.env.STASHBOX_DARK_SCREENSHOT });
    }
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  });

  assert.deepEqual(errors, []);
  assert.deepEqual(requests.filter((url) => !url.startsWith('file:') && !url.startsWith('data:')
    && !url.startsWith('blob:')), []);
});

test('the page opens from file:// in a browser as users run it (no file-access flag)', { skip, timeout: 120000 }, async (t) => {
  const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const plain = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
    userDataDir: mkdtempSync(join(tmpdir(), 'stashbox-plain-')) });
  t.after(() => plain.close());
  const tab = await plain.newPage();
  const errors = [];
  tab.on('pageerror', (error) => errors.push(error.message));
  await tab.goto(pathToFileURL(join(webDir, 'index.html')).href);
  await tab.waitForFunction(() => document.body.dataset.ready === 'true', { timeout: 60000 });
  const dir = mkdtempSync(join(tmpdir(), 'stashbox-plain-file-'));
  const path = join(dir, 'plain.sbx');
  execFileSync(stashbox, ['save', path, '[#a: "plain"]']);
  await (await tab.$('#open-file')).uploadFile(path);
  await tab.waitForFunction(() => Number(document.body.dataset.opened || 0) > 0 && document.body.dataset.busy !== 'true');
  assert.match(await tab.$eval('#status', (e) => e.textContent), /^ok: property list of 1 entry/);
  assert.deepEqual(errors, []);
  rmSync(dir, { recursive: true, force: true });
});

test('the page over HTTP opens a file from a URL, and says why one does not open', { skip, timeout: 120000 }, async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'stashbox-http-'));
  const served = join(dir, 'served.sbx');
  execFileSync(stashbox, ['save', served, '[#served: "over HTTP"]']);
  const types = { html: 'text/html', js: 'text/javascript', css: 'text/css', sbx: 'application/octet-stream' };
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).slice(1);
    const file = name.startsWith('files/') ? join(dir, name.slice(6)) : join(webDir, name || 'index.html');
    if (name.includes('..') || !existsSync(file)) { response.writeHead(404, 'Not Found'); response.end(); return; }
    response.writeHead(200, { 'content-type': types[file.split('.').pop()] || 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => { server.listen(0, '127.0.0.1', resolve); });
  const base = `http://127.0.0.1:${server.address().port}`;
  const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const http = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
    userDataDir: mkdtempSync(join(tmpdir(), 'stashbox-http-profile-')) });
  t.after(async () => { await http.close(); server.close(); rmSync(dir, { recursive: true, force: true }); });
  const tab = await http.newPage();
  const errors = [];
  tab.on('pageerror', (error) => errors.push(error.message));
  await tab.goto(`${base}/index.html`);
  await tab.waitForFunction(() => document.body.dataset.ready === 'true', { timeout: 60000 });
  const open = async (url) => {
    const count = await tab.evaluate(() => Number(document.body.dataset.opened || 0));
    await tab.click('#open-url');
    await tab.$eval('#url-text', (e, v) => { e.value = v; }, url);
    await tab.$eval('#url-form', (e) => e.requestSubmit());
    await tab.waitForFunction((n) => Number(document.body.dataset.opened || 0) > n && document.body.dataset.busy !== 'true', { timeout: 60000 }, count);
    return tab.$eval('#status', (e) => e.textContent);
  };
  assert.match(await open(`${base}/files/served.sbx`), /^ok: property list of 1 entry/);
  assert.equal(await tab.title(), 'stashBox: served.sbx');
  assert.equal(await open(`${base}/files/missing.sbx`),
    `cannot fetch ${base}/files/missing.sbx: the server answered 404 Not Found. The file before stays open.`);
  assert.equal(await tab.title(), 'stashBox: served.sbx');
  assert.deepEqual(errors, []);
});

// The page in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core, the page opened from file:// as a user opens it. Files
// come from the Linux build's command (STASHBOX_NATIVE_BUILD names that
// build's folder): every kind, a damaged file, 60,000 symbols, a 10 MB
// string. The test opens them, reads the tree and the bytes, edits a value,
// downloads the file and compares it with the command's file of the same
// value, and imports and exports JSON. It writes a screenshot of the page
// (STASHBOX_SCREENSHOT, default page.png in the working folder) and prints
// how long each file took to show, for measuring by hand.
//
// CHROMIUM names the browser (default /usr/bin/chromium).
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync, readdirSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

// The driver is installed by `npm ci` in this folder (scripts/test-all.sh
// does it).
let puppeteer = null;
try {
  ({ default: puppeteer } = await import('puppeteer-core'));
} catch {
  puppeteer = null;
}

const webDir = process.env.STASHBOX_WEB_DIR;
const nativeBuild = process.env.STASHBOX_NATIVE_BUILD;
const stashbox = nativeBuild && join(nativeBuild, 'bin', 'stashbox');
const skip = !puppeteer ? 'puppeteer-core is not installed: run npm ci in web/test'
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

async function openFile(path, input = '#open-file') {
  const count = await page.evaluate(() => Number(document.body.dataset.opened || 0));
  const started = performance.now();
  await (await page.$(input)).uploadFile(path);
  await page.waitForFunction((n) => Number(document.body.dataset.opened || 0) > n, { timeout: 120000 }, count);
  // The first screen drawn: after the next frame.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
  const elapsed = performance.now() - started;
  console.log(`# opened ${path.split('/').pop()} and drew it in ${elapsed.toFixed(0)} ms`);
  return elapsed;
}

const treeRows = () => page.$$eval('#tree .row', (rows) => rows.map((r) => r.textContent));
const status = () => page.$eval('#status', (e) => e.textContent);

async function downloaded(before) {
  for (let i = 0; i < 200; ++i) {
    const files = readdirSync(downloads).filter((f) => !f.endsWith('.crdownload') && !before.includes(f));
    if (files.length) return join(downloads, files[0]);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('no download arrived');
}

async function clickTreeRow(text) {
  const rows = await page.$$('#tree .row');
  for (const row of rows) {
    if ((await row.evaluate((r) => r.textContent)).includes(text)) {
      await row.click();
      return;
    }
  }
  throw new Error(`no tree row shows ${text}`);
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
    assert.match(rows[0], /#propList \[:…\] 12 pairs/);
    for (const expected of ['#void: #void VOID', '#integer: #integer -2147483648', '#float: #float 1.0',
      '#nan: #float nan', '#string: #string "café €"', '#symbol: #symbol symbol("Zoë")', '#point: #point point(1, -2)',
      '#rect: #rect rect(1, 2, 3, 4)', '#list: #list […] 2 entries', '#props: #propList [:…] 2 pairs',
      '#media: type 5 media5(x"0a0b")', '#short: type 12 short12(-3)']) {
      assert.ok(rows.some((row) => row.includes(expected)), `a row shows ${expected}: ${rows.join(' | ')}`);
    }
    const bytes = await page.$$eval('#bytes .row', (r) => r.map((e) => e.textContent));
    assert.match(bytes[0], /^ {7}0 {2}00 01 +version 1$/);
  });

  await t.test('choosing a node highlights its bytes, and choosing bytes chooses the node', async () => {
    await clickTreeRow('#float: #float 1.0');
    const highlighted = await page.$$eval('#bytes .row.highlight', (r) => r.map((e) => e.textContent));
    assert.equal(highlighted.length, 2, highlighted.join('\n'));
    assert.match(highlighted[0], /property: symbol #float/);
    assert.match(highlighted[1], /00 00 00 06 3F F0 00 00 00 00 00 00 +float 1\.0/);
    const rectBytes = await page.$$('#bytes .row');
    for (const row of rectBytes) {
      if ((await row.evaluate((e) => e.textContent)).includes('rect(1, 2, 3, 4)')) {
        await row.click();
        break;
      }
    }
    const selected = await page.$eval('#tree .row.selected', (e) => e.textContent);
    assert.match(selected, /#rect: #rect rect\(1, 2, 3, 4\)/);
    assert.equal(await page.$eval('#edit-value', (e) => e.value), 'rect(1, 2, 3, 4)');
    await clickTreeRow('#props: #propList');
    await page.screenshot({ path: process.env.STASHBOX_SCREENSHOT || 'page.png' });
  });

  await t.test('the keyboard moves, opens and closes the tree', async () => {
    await page.focus('#tree');
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowLeft');  // closes the top list
    assert.equal((await treeRows()).length, 1);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    assert.match(await page.$eval('#tree .row.selected', (e) => e.textContent), /#void: #void VOID/);
    assert.equal(await page.$eval('#tree', (e) => e.getAttribute('aria-activedescendant')), 'node-1');
  });

  await t.test('an edited value downloads as the bytes the Linux module writes for it', async () => {
    await clickTreeRow('#integer: #integer');
    await page.focus('#tree');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'edit-value');
    await page.$eval('#edit-value', (e) => { e.value = ''; });
    await page.keyboard.type('[#deep: 2.5]');
    await page.keyboard.press('Enter');
    assert.match(await status(), /^ok:/);
    await clickTreeRow('#list: #list');
    await page.click('#remove');
    await clickTreeRow('#void: #void');
    await page.$eval('#edit-property', (e) => { e.value = '#added'; });
    await page.$eval('#edit-value', (e) => { e.value = '"new"'; });
    await page.click('#add');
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
    assert.ok((await treeRows()).some((row) => row.includes('#added: #string "new"')));
  });

  await t.test('a damaged file shows the code, the message and the place', async () => {
    const good = readFileSync(nativeSave('good.sbx', '[#a: 1, #b: "x"]'));
    const damaged = join(work, 'damaged.sbx');
    writeFileSync(damaged, good.subarray(0, 40));
    await openFile(damaged);
    const place = "at byte 4: the symbol table's position 48 lies past the end of the 40 bytes of the file";
    assert.equal(await status(), `error 6005: problem positioning stream (${place})`);
    const lines = await page.$$eval('#bytes .row', (r) => r.map((e) => e.textContent));
    assert.equal(lines.at(-1), `damaged ${place}`);
    // The field where the damage lies is the one chosen.
    assert.match(await page.$eval('#bytes .row.selected', (e) => e.textContent), /^ {7}4 {2}00 00 00 30 /);
    assert.equal((await treeRows()).length, 0);
  });

  await t.test('60,000 symbols open with only the rows in view in the page', async () => {
    const entries = [];
    for (let i = 0; i < 60000; ++i) entries.push(`#s${i}: ${i}`);
    await openFile(nativeSave('symbols-60000.sbx', `[${entries.join(', ')}]`));
    assert.match(await status(), /^ok: property list of 60000 entries, 60000 symbols/);
    const rows = await treeRows();
    assert.ok(rows.length < 200, `${rows.length} rows in the page`);
    assert.match(rows[1], /#s0: #integer 0/);
    await page.focus('#tree');
    await page.keyboard.press('End');
    assert.match(await page.$eval('#tree .row.selected', (e) => e.textContent), /#s59999: #integer 59999/);
    const selectedBytes = await page.$$eval('#bytes .row.selected', (r) => r.map((e) => e.textContent));
    assert.match(selectedBytes[0], /integer 59999/);
  });

  await t.test('a string of 10 MB opens', async () => {
    const text = `"${'Zoë à la café, '.repeat(700000)}"`;
    await openFile(nativeSave('string-10mb.sbx', text));
    assert.match(await status(), /^ok: string, 0 symbols, 105000\d\d bytes/);
    const rows = await treeRows();
    assert.match(rows[0], /^#string "Zoë à la café, Zoë/);
  });

  assert.deepEqual(errors, []);
  assert.deepEqual(requests.filter((url) => !url.startsWith('file:') && !url.startsWith('data:')
    && !url.startsWith('blob:')), []);
});

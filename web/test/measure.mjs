// node measure.mjs: how long the page takes to open big files and to apply
// an edit to them, in headless Chromium from file://, for measuring by hand
// (no test: times vary with the machine). Needs STASHBOX_WEB_DIR (the web
// build's web/ folder) and STASHBOX_NATIVE_BUILD (the Linux build, whose
// command makes the files). Prints one line per file: open, edit, and the
// longest task the main thread ran meanwhile (Long Tasks API).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const webDir = process.env.STASHBOX_WEB_DIR;
const stashbox = join(process.env.STASHBOX_NATIVE_BUILD, 'bin', 'stashbox');
const work = mkdtempSync(join(tmpdir(), 'stashbox-measure-'));

function nativeSave(name, valueText) {
  const path = join(work, name);
  execFileSync(stashbox, ['save', path, '-'], { input: valueText, maxBuffer: 1 << 28 });
  return path;
}

function values() {
  const symbols = [];
  for (let i = 0; i < 60000; ++i) symbols.push(`#s${i}: ${i}`);
  // A list holds at most 65,535 entries: 20 lists of 50,000.
  const lists = [];
  for (let l = 0; l < 20; ++l) {
    const numbers = [];
    for (let i = 0; i < 50000; ++i) numbers.push(l * 50000 + i);
    lists.push(`[${numbers.join(', ')}]`);
  }
  return [
    { name: 'symbols-60000.sbx', text: `[${symbols.join(', ')}]`, path: [0] },
    { name: 'integers-1m.sbx', text: `[${lists.join(', ')}]`, path: [0, 0] },
    { name: 'string-40mb.sbx', text: `[#n: 1, #text: "${'x'.repeat(40 << 20)}"]`, path: [0] },
  ];
}

const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
  userDataDir: join(work, 'profile'), protocolTimeout: 600000,
});
try {
  for (const value of values()) {
    const path = nativeSave(value.name, value.text);
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(pathToFileURL(join(webDir, 'index.html')).href);
    await page.waitForFunction(() => document.body.dataset.ready === 'true', { timeout: 60000 });
    await page.evaluate(() => {
      window.longest = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longest = Math.max(window.longest, entry.duration);
      }).observe({ type: 'longtask' });
    });
    const settled = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
    let started = performance.now();
    await (await page.$('#open-file')).uploadFile(path);
    await page.waitForFunction(() => Number(document.body.dataset.opened || 0) > 0 && document.body.dataset.busy !== 'true',
      { timeout: 600000, polling: 20 });
    await settled();
    const open = performance.now() - started;
    // The entry to edit: open each list on the way, then choose it.
    for (const [depth, index] of value.path.entries()) {
      const rows = await page.$$('#tree .row');
      const row = rows[1 + value.path.slice(0, depth).length + index];
      if (depth < value.path.length - 1) await (await row.$('.twisty')).click();
      else await row.click();
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
    await page.$eval('#edit-value', (e) => { e.value = '7'; });
    started = performance.now();
    await page.click('#apply');
    await page.waitForFunction(() => document.body.dataset.busy !== 'true', { timeout: 600000, polling: 20 });
    await settled();
    const edit = performance.now() - started;
    const status = await page.$eval('#status', (e) => e.textContent);
    const longest = await page.evaluate(() => window.longest);
    console.log(`${value.name}: open ${open.toFixed(0)} ms, edit ${edit.toFixed(0)} ms, `
      + `longest main-thread task ${longest.toFixed(0)} ms; ${status.slice(0, 80)}`);
    await page.close();
  }
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
